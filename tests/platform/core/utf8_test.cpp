#include "platform/json/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"

namespace keel::platform {
namespace {

// isUtf8 answers exactly whether a JSON dump takes the string.
TEST(Utf8, AgreesWithWhatAJsonDumpAccepts) {
    const std::string cases[] = {
        "",
        "plain ascii",
        std::string("nul \0 inside", 12),
        "\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80",  // 2, 3 and 4 bytes
        "\xF4\x8F\xBF\xBF",                        // U+10FFFF
        "\xEF\xBB\xBF",                            // a byte-order mark is a character
        "\xFF",
        "\x80",
        "\xC0\xAF",          // overlong "/"
        "\xE0\x80\xAF",      // overlong, 3 bytes
        "\xF0\x80\x80\xAF",  // overlong, 4 bytes
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",
        "\xC3",  // cut short
        "\xE2\x9C",
        "abc\xC3(",  // bad continuation
        "/data/content\xFF/x",
    };
    for (const std::string& text : cases) {
        bool dumped = true;
        try {
            (void)Json(text).dump();
        } catch (const Json::exception&) {
            dumped = false;
        }
        EXPECT_EQ(isUtf8(text), dumped) << testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace keel::platform
