/*
 * Checks how untrusted text is made fit for a log line: bytes that would not print become \x
 * escapes, and long values lose their middle. Printing comes before cutting, so the limit applies
 * to the escaped text. The tests compare exact results first and then try many alignments of the
 * cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/json/utf8.h"
#include "platform/log/log_value.h"

namespace keel::platform {
namespace {

std::string times(std::size_t count, std::string_view piece) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(LogValueTest, ShowsEveryByteThatWouldNotPrintAsAnEscape) {
    struct Case {
        std::string value;
        std::string shown;
    } const cases[] = {
        {"ui/main", "ui/main"},
        {"", ""},
        {"a\nE [0] forged", "a\\x0aE [0] forged"},
        {"\r\t\x1b[31m", "\\x0d\\x09\\x1b[31m"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7f"},
        {"\xc2\x85 \xc2\x9f", "\\xc2\\x85 \\xc2\\x9f"},  // C1 controls
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2"},
        {"\xc2\xa0", "\xc2\xa0"},                                 // the first printable after C1
        {"\xff\x80", "\\xff\\x80"},                               // no UTF-8 at all
        {"\xe2\x82", "\\xe2\\x82"},                               // a character cut short
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(printableText(c.value), c.shown);
        EXPECT_EQ(logValue(c.value), c.shown);
    }
}

TEST(LogValueTest, LongValuesAreCutInTheMiddleToTheLimit) {
    // Three bytes go to the dots. A third of the rest, rounded down, is kept from the start and
    // the remainder from the end. With a limit of 8 there is room for 5, so 1 byte in front and 4
    // behind give "a...ghij".
    const std::size_t room = kLogValueBytes - 3;
    struct Case {
        std::string value;
        std::size_t maxBytes;
        std::string shown;
    } const cases[] = {
        {std::string(kLogValueBytes, 'x'), kLogValueBytes, std::string(kLogValueBytes, 'x')},
        {std::string(kLogValueBytes + 1, 'x'), kLogValueBytes,
         std::string(room / 3, 'x') + "..." + std::string(room - room / 3, 'x')},
        {"start" + std::string(100'000, 'y') + "end", kLogValueBytes,
         "start" + std::string(room / 3 - 5, 'y') + "..." + std::string(room - room / 3 - 3, 'y') +
             "end"},
        // The limit counts the escapes: thirty newlines fill it exactly.
        {std::string(30, '\n'), kLogValueBytes, times(30, "\\x0a")},
        {std::string(31, '\n'), kLogValueBytes, times(9, "\\x0a") + "..." + times(19, "\\x0a")},
        {std::string(1'000'000, 'z') + "\n", kLogValueBytes,
         std::string(room / 3, 'z') + "..." + std::string(room - room / 3 - 4, 'z') + "\\x0a"},
        {"abcdefghij", 8, "a...ghij"},
        {"abcdefghij", 3, "..."},
        {"abcdefghij", 0, ""},
        {"short", 400, "short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string shown = logValue(c.value, c.maxBytes);
        EXPECT_EQ(shown, c.shown);
        // A kept side may be shorter than its share when a whole escape does not fit. Thirty-one
        // newlines give 9 escapes in front, 36 bytes of a share of 39, and 19 behind, 76 of 78.
        EXPECT_LE(shown.size(), c.maxBytes);
    }
}

TEST(LogValueTest, ACutNeverSplitsACharacterOrAnEscape) {
    // Every alignment of the cut against two-, three- and four-byte
    // characters and escapes.
    for (const std::string_view piece : {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb2", "\x01"}) {
        // Up to three leading letters shift where the pieces fall against the cut. Two hundred
        // pieces take at least 400 bytes, well over the limit, so the dots are present each time.
        for (std::size_t lead = 0; lead < 4; ++lead) {
            const std::string value = std::string(lead, 'a') + times(200, piece);
            SCOPED_TRACE(std::to_string(lead) + " " + printableText(piece));
            const std::string shown = logValue(value);
            EXPECT_LE(shown.size(), kLogValueBytes);
            EXPECT_TRUE(isUtf8(shown)) << shown;
            const std::size_t cut = shown.find("...");
            ASSERT_NE(cut, std::string::npos);
            const std::string printable = printableText(value);
            // Both sides must match the start and the end of the full printable text, so nothing
            // is altered besides the missing middle.
            EXPECT_EQ(printable.compare(0, cut, shown, 0, cut), 0) << shown;
            const std::string end = shown.substr(cut + 3);
            EXPECT_EQ(printable.compare(printable.size() - end.size(), end.size(), end), 0)
                << shown;
            // Kept whole, each side is made of whole pieces.
            EXPECT_EQ((cut - lead) % printableText(piece).size(), 0u) << shown;
            // The end has no leading letters to subtract, so its length alone must be a multiple
            // of the printed piece, which for "\x01" is the four bytes of its escape.
            EXPECT_EQ(end.size() % printableText(piece).size(), 0u) << shown;
        }
    }
}

}  // namespace
}  // namespace keel::platform
