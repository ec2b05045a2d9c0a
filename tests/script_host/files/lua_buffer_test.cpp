/*
 * Checks LuaBuffer's reads and writes over byte arrays: which offsets are accepted, how numbers
 * are laid out, and how text turns into bytes and back. A table of accessors feeds the bounds
 * tests, so a row added there gets the fitting, refused and empty-array checks together. A second
 * table compares the stored bytes of numbers, and the read and round-trip tests then view one
 * pattern through several accessors. The text tests come last and count lengths in bytes. Tests
 * build their own arrays, so they share no changing state and can run in any order.
 */
#include "script_host/files/lua_buffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace keel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::HasSubstr;

// Distinct bytes, so a partial write would show.
Bytes filled(std::size_t size) {
    Bytes bytes(size);
    // The cast wraps modulo 256, so values stay distinct for up to 256 bytes. Ten bytes run from
    // 0xA0 to 0xA9, and none of the writes in accessors() stores a byte in that range.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    return bytes;
}

Bytes bytesOf(std::string_view text) {
    // The braces pick the iterator-range constructor, because iterators don't convert to
    // std::uint8_t. A NUL inside the view is copied like any other character.
    return {text.begin(), text.end()};
}

// --- bounds --------------------------------------------------------------------

// One accessor of a given width, as the boundary table drives it.
struct Access {
    const char* name;
    // Number of bytes the access touches; it fixes the last offset that fits, e.g. 10 - 8 = 2 for
    // a double in ten bytes.
    std::size_t width;
    std::function<void(std::span<std::uint8_t>, int)> write;  // null for read-only
    // Null for the write-only row. Tests must check both functions before calling, since an empty
    // std::function throws std::bad_function_call instead of the expected std::out_of_range.
    std::function<void(std::span<const std::uint8_t>, int)> read;
};

// The readers drop their results because these rows only ask whether an access throws; values are
// compared in the layout and read tests. A width here must match the bytes its lambda really
// touches, or the computed boundary offsets are wrong.
std::vector<Access> accessors() {
    return {
        {"UInt8", 1, [](auto b, int o) { LuaBuffer::WriteUInt8(b, 0x11, o); },
         [](auto b, int o) { LuaBuffer::ReadUInt8(b, o); }},
        {"Int8", 1, [](auto b, int o) { LuaBuffer::WriteInt8(b, -2, o); },
         [](auto b, int o) { LuaBuffer::ReadInt8(b, o); }},
        {"UInt16", 2, [](auto b, int o) { LuaBuffer::WriteUInt16(b, 0x1122, o); },
         [](auto b, int o) { LuaBuffer::ReadUInt16(b, o); }},
        {"Int16", 2, [](auto b, int o) { LuaBuffer::WriteInt16(b, -2, o); },
         [](auto b, int o) { LuaBuffer::ReadInt16(b, o); }},
        {"UInt32", 4, [](auto b, int o) { LuaBuffer::WriteUInt32(b, 0x11223344u, o); },
         [](auto b, int o) { LuaBuffer::ReadUInt32(b, o); }},
        {"Int32", 4, [](auto b, int o) { LuaBuffer::WriteInt32(b, -2, o); },
         [](auto b, int o) { LuaBuffer::ReadInt32(b, o); }},
        {"Double", 8, [](auto b, int o) { LuaBuffer::WriteDouble(b, 1.5, o); },
         [](auto b, int o) { LuaBuffer::ReadDouble(b, o); }},
        // Three UTF-8 bytes from one character.
        {"Write text", 3, [](auto b, int o) { LuaBuffer::Write(b, "\xE2\x82\xAC", o); }, nullptr},
        {"ToString", 3, nullptr, [](auto b, int o) { LuaBuffer::ToString(b, o, 3); }},
    };
}

class BufferBounds : public ::testing::TestWithParam<Access> {};

TEST_P(BufferBounds, FitsExactlyFromFirstToLastOffset) {
    const Access& a = GetParam();
    constexpr std::size_t kSize = 10;
    // Both ends of the valid range: for a width of 4 these are 0 and 6, and 6 + 4 lands exactly on
    // the size of 10.
    for (int offset : {0, static_cast<int>(kSize - a.width)}) {
        Bytes bytes = filled(kSize);
        if (a.write) {
            EXPECT_NO_THROW(a.write(bytes, offset)) << "offset " << offset;
            // Only the bytes inside [offset, offset + width) changed.
            const Bytes before = filled(kSize);
            for (std::size_t i = 0; i < kSize; ++i) {
                // The cast keeps the comparison unsigned and loses nothing, as both offsets are
                // non-negative. With width 4 at offset 6, bytes 0 to 5 must be untouched.
                if (i < static_cast<std::size_t>(offset) || i >= offset + a.width) {
                    EXPECT_EQ(bytes[i], before[i]) << "byte " << i << " at offset " << offset;
                }
            }
        }
        if (a.read) {
            EXPECT_NO_THROW(a.read(bytes, offset)) << "offset " << offset;
        }
    }
}

TEST_P(BufferBounds, RefusesOffsetsThatDoNotFitAndChangesNothing) {
    const Access& a = GetParam();
    constexpr std::size_t kSize = 10;
    // The smallest offset that fails: 3 for a double, where only seven bytes are left. For
    // one-byte accessors it equals kSize.
    const int onePast = static_cast<int>(kSize - a.width) + 1;
    // The extremes guard the range check's arithmetic. Adding a width to INT_MAX overflows int,
    // and a negative offset becomes huge when converted to unsigned; each must still end in
    // std::out_of_range.
    for (int offset : {onePast, static_cast<int>(kSize), -1, INT_MIN, INT_MAX}) {
        Bytes bytes = filled(kSize);
        if (a.write) {
            EXPECT_THROW(a.write(bytes, offset), std::out_of_range) << "offset " << offset;
            // Comparing the whole array catches a write that stores its first bytes and only then
            // notices that the rest don't fit.
            EXPECT_EQ(bytes, filled(kSize)) << "offset " << offset;
        }
        if (a.read) {
            EXPECT_THROW(a.read(bytes, offset), std::out_of_range) << "offset " << offset;
        }
    }
}

// Offset 0 equals the size here, so it is refused because every row needs at least one byte. A
// zero-length write at the end is a different case, covered by EmptyTextFitsEvenAtTheEnd.
TEST_P(BufferBounds, RefusesEveryAccessToAnEmptyArray) {
    const Access& a = GetParam();
    Bytes empty;
    if (a.write) {
        EXPECT_THROW(a.write(empty, 0), std::out_of_range);
    }
    if (a.read) {
        EXPECT_THROW(a.read(empty, 0), std::out_of_range);
    }
}

INSTANTIATE_TEST_SUITE_P(LuaBuffer, BufferBounds, ::testing::ValuesIn(accessors()),
                         [](const auto& info) {
                             // GoogleTest doesn't accept spaces in parameter names, so "Write
                             // text" becomes "Writetext". Names must remain unique after the
                             // spaces are removed.
                             std::string name = info.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

TEST(LuaBufferErrors, NameTheOperationAndTheRange) {
    Bytes bytes(6);
    // EXPECT_THROW would check only the type, so the exception is caught by hand to inspect its
    // message. The write needs four bytes, but only three remain after offset 3.
    try {
        LuaBuffer::WriteInt32(bytes, 1, 3);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_THAT(e.what(), HasSubstr("LuaBuffer.WriteInt32"));
        EXPECT_THAT(e.what(), HasSubstr("offset 3"));
    }
    try {
        // A negative offset has its own wording, so the message is matched up to the number.
        LuaBuffer::ReadUInt16(bytes, -4);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_THAT(e.what(), HasSubstr("LuaBuffer.ReadUInt16: negative offset -4"));
    }
}

// --- number layouts ------------------------------------------------------------

struct Layout {
    const char* name;
    std::function<void(std::span<std::uint8_t>)> write;  // at offset 1
    // Its length also sizes the test array, so it must list every byte the write stores.
    Bytes stored;                                        // from offset 1
};

class NumberLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(NumberLayouts, StoreLittleEndianAtTheOffset) {
    const Layout& c = GetParam();
    // One zero byte is kept on each side of the value. For 0x1234 the whole array must read 00 34
    // 12 00, which shows both the byte order and a write that starts at the wrong place.
    Bytes bytes(c.stored.size() + 2, 0x00);
    c.write(bytes);
    Bytes expected{0x00};
    expected.insert(expected.end(), c.stored.begin(), c.stored.end());
    expected.push_back(0x00);
    EXPECT_EQ(bytes, expected);
}

// Negative values are stored as two's complement: -25536 is 65536 - 25536 = 40000 = 0x9C40, hence
// 40 9C. The double 1.0 has the bits 0x3FF0000000000000, so its sign and exponent bytes come last,
// as F0 3F.
INSTANTIATE_TEST_SUITE_P(
    LuaBuffer, NumberLayouts,
    ::testing::Values(
        Layout{"UInt8", [](auto b) { LuaBuffer::WriteUInt8(b, 0x2C, 1); }, {0x2C}},
        Layout{"Int8", [](auto b) { LuaBuffer::WriteInt8(b, -1, 1); }, {0xFF}},
        Layout{"UInt16", [](auto b) { LuaBuffer::WriteUInt16(b, 0x1234, 1); }, {0x34, 0x12}},
        Layout{"Int16", [](auto b) { LuaBuffer::WriteInt16(b, -25536, 1); }, {0x40, 0x9C}},
        Layout{"UInt32",
               [](auto b) { LuaBuffer::WriteUInt32(b, 0x12345678u, 1); },
               {0x78, 0x56, 0x34, 0x12}},
        Layout{"UInt32Max",
               [](auto b) { LuaBuffer::WriteUInt32(b, 0xFFFFFFFFu, 1); },
               {0xFF, 0xFF, 0xFF, 0xFF}},
        Layout{"Int32", [](auto b) { LuaBuffer::WriteInt32(b, -2, 1); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        Layout{"Int32Min",
               [](auto b) { LuaBuffer::WriteInt32(b, INT32_MIN, 1); },
               {0x00, 0x00, 0x00, 0x80}},
        Layout{"DoubleOne",
               [](auto b) { LuaBuffer::WriteDouble(b, 1.0, 1); },
               {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
        Layout{"DoubleMinusTwo",
               [](auto b) { LuaBuffer::WriteDouble(b, -2.0, 1); },
               {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every reader over the same bytes, so the signed and unsigned forms of one
// pattern are checked side by side.
struct ReadCase {
    Bytes bytes;
    // 64 bits hold both the unsigned and signed results, so 4294967295 and -1 compare by value
    // without wrapping.
    std::int64_t uint8, int8, uint16, int16, uint32, int32;
};

TEST(LuaBufferReads, SignedFormsReadTwosComplement) {
    // Narrow reads use only the leading bytes, so the sign bit sits in a different byte for each
    // width. In 80 00 00 80 the 16-bit value is 0x0080 = 128 in both forms, while the 32-bit value
    // 0x80000080 is 2147483776 unsigned and, less 2^32, -2147483520 signed.
    const std::vector<ReadCase> cases = {
        {{0x00, 0x00, 0x00, 0x00}, 0, 0, 0, 0, 0, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 255, -1, 65535, -1, 4294967295, -1},
        {{0xFE, 0xFF, 0xFF, 0xFF}, 254, -2, 65534, -2, 4294967294, -2},
        {{0x80, 0x00, 0x00, 0x80}, 128, -128, 128, 128, 2147483776, -2147483520},
        {{0x7F, 0x80, 0xFF, 0x7F}, 127, 127, 32895, -32641, 2147451007, 2147451007},
        {{0x00, 0x80, 0x00, 0x00}, 0, 0, 32768, -32768, 32768, 32768},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(LuaBuffer::ReadUInt8(c.bytes, 0), c.uint8);
        EXPECT_EQ(LuaBuffer::ReadInt8(c.bytes, 0), c.int8);
        EXPECT_EQ(LuaBuffer::ReadUInt16(c.bytes, 0), c.uint16);
        EXPECT_EQ(LuaBuffer::ReadInt16(c.bytes, 0), c.int16);
        EXPECT_EQ(LuaBuffer::ReadUInt32(c.bytes, 0), c.uint32);
        EXPECT_EQ(LuaBuffer::ReadInt32(c.bytes, 0), c.int32);
    }
}

TEST(LuaBufferReads, ReadAtTheOffsetNotFromTheStart) {
    // All bytes differ, so a reader that ignored its offset would return 0x04030201 instead of
    // 0x05040302.
    const Bytes bytes{0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(LuaBuffer::ReadUInt8(bytes, 4), 0x05);
    EXPECT_EQ(LuaBuffer::ReadUInt16(bytes, 3), 0x0504);
    EXPECT_EQ(LuaBuffer::ReadUInt32(bytes, 1), 0x05040302u);
}

TEST(LuaBufferRoundTrips, UInt32KeepsEveryValue) {
    for (std::uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        Bytes bytes(7);
        LuaBuffer::WriteUInt32(bytes, value, 3);
        EXPECT_EQ(LuaBuffer::ReadUInt32(bytes, 3), value);
        // The cast wraps modulo 2^32, so 0xFFFFFFFE must read back as -2.
        EXPECT_EQ(LuaBuffer::ReadInt32(bytes, 3), static_cast<std::int32_t>(value));
    }
}

TEST(LuaBufferRoundTrips, SixteenBitPatternReadsBackWithTheOtherSign) {
    Bytes bytes(2);
    // 40000 has the top bit of its 16 set, so the signed reader gives 40000 - 65536 = -25536.
    LuaBuffer::WriteUInt16(bytes, 40000, 0);
    EXPECT_EQ(LuaBuffer::ReadInt16(bytes, 0), -25536);
    LuaBuffer::WriteInt8(bytes, -1, 1);
    EXPECT_EQ(LuaBuffer::ReadUInt8(bytes, 1), 255);
}

TEST(LuaBufferRoundTrips, DoublesKeepTheirBitPattern) {
    const double nanWithPayload = std::bit_cast<double>(std::uint64_t{0x7FF8'0000'DEAD'BEEF});
    for (double value : {0.0, -0.0, 1.0, -1.5, 1e308, std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), nanWithPayload}) {
        Bytes bytes(9);
        LuaBuffer::WriteDouble(bytes, value, 1);
        // Comparing doubles directly would fail for the NaN, which never equals itself, and would
        // accept 0.0 in place of -0.0. Comparing bits settles both and also checks the NaN
        // payload.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(LuaBuffer::ReadDouble(bytes, 1)),
                  std::bit_cast<std::uint64_t>(value))
            << value;
    }
}

// --- text ----------------------------------------------------------------------

TEST(LuaBufferText, WriteStoresUtf8AndToStringReadsItBack) {
    Bytes bytes(4, 0x00);
    LuaBuffer::Write(bytes, "\xC3\xA9", 0);  // U+00E9
    EXPECT_EQ(bytes, (Bytes{0xC3, 0xA9, 0x00, 0x00}));
    // The length counts bytes, not characters: this single character needs 2.
    EXPECT_EQ(LuaBuffer::ToString(bytes, 0, 2), "\xC3\xA9");
}

TEST(LuaBufferText, WriteOfTextLongerThanTheRoomLeftChangesNothing) {
    // Five bytes leave three from offset 2, one too few, and exactly four from offset 1.
    Bytes bytes = filled(5);
    // Four UTF-8 bytes for one character outside the 16-bit range, at offset 2.
    EXPECT_THROW(LuaBuffer::Write(bytes, "\xF0\x9F\x98\x80", 2), std::out_of_range);
    EXPECT_EQ(bytes, filled(5));
    EXPECT_NO_THROW(LuaBuffer::Write(bytes, "\xF0\x9F\x98\x80", 1));
    EXPECT_EQ(LuaBuffer::ToString(bytes, 1, 4), "\xF0\x9F\x98\x80");
}

TEST(LuaBufferText, EmptyTextFitsEvenAtTheEnd) {
    Bytes bytes = filled(3);
    // An offset equal to the size is valid when no bytes are needed, but one beyond it is refused
    // even for empty text.
    EXPECT_NO_THROW(LuaBuffer::Write(bytes, "", 3));
    EXPECT_THROW(LuaBuffer::Write(bytes, "", 4), std::out_of_range);
    EXPECT_EQ(bytes, filled(3));
}

TEST(LuaBufferText, ToStringDecodesUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // Invalid input becomes U+FFFD (EF BF BD) instead of an error. A cut but well-begun sequence
    // such as E2 82 gives one replacement; C0 can't begin a valid sequence, so C0 AF gives two.
    // Literals are split where a hex digit follows, since "\x80b" would be read as one escape, and
    // the NUL case passes its length because a plain literal would end at the NUL.
    const std::vector<Case> cases = {
        {"plain", "abc", "abc"},
        {"empty", "", ""},
        {"byte-order mark kept",
         "\xEF\xBB\xBF"
         "a",
         "\xEF\xBB\xBF"
         "a"},
        {"stray continuation byte",
         "a\x80"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"cut sequence at the end", "a\xE2\x82", "a\xEF\xBF\xBD"},
        {"overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LuaBuffer::ToString(bytesOf(c.bytes)), c.text) << c.name;
    }
}

TEST(LuaBufferText, ToStringOfARange) {
    const Bytes bytes = bytesOf("hello");
    EXPECT_EQ(LuaBuffer::ToString(bytes, 1, 3), "ell");
    EXPECT_EQ(LuaBuffer::ToString(bytes, 0, 0), "");
    // An empty range may start right at the end of the array.
    EXPECT_EQ(LuaBuffer::ToString(bytes, 5, 0), "");
    EXPECT_EQ(LuaBuffer::ToString(bytes, 0, 5), "hello");
    // A range that cuts a character decodes the cut part as U+FFFD.
    EXPECT_EQ(LuaBuffer::ToString(bytesOf("\xC3\xA9"), 0, 1), "\xEF\xBF\xBD");
}

TEST(LuaBufferText, ToStringRefusesRangesOutsideTheArray) {
    const Bytes bytes = bytesOf("hello");
    struct Range {
        int offset, len;
    };
    // In {4, 2} each number is within the five bytes, but the sum 6 is not. {6, 0} is refused
    // though it is empty, because its start is past the end. The INT_MAX rows would overflow a sum
    // taken in int.
    for (const Range r : {Range{-1, 1}, Range{0, -1}, Range{0, 6}, Range{4, 2}, Range{6, 0},
                          Range{1, INT_MAX}, Range{INT_MAX, INT_MAX}, Range{INT_MIN, 0}}) {
        EXPECT_THROW(LuaBuffer::ToString(bytes, r.offset, r.len), std::out_of_range)
            << r.offset << ", " << r.len;
    }
}

TEST(LuaBufferText, ToBytesGivesTheUtf8Bytes) {
    // Empty text must give an empty array rather than an exception.
    EXPECT_TRUE(LuaBuffer::ToBytes("").empty());
    EXPECT_EQ(LuaBuffer::ToBytes("\xC3\xA9"
                                 "a"),
              (Bytes{0xC3, 0xA9, 0x61}));
    // No byte-order mark or terminator is added.
    EXPECT_EQ(LuaBuffer::ToBytes("xy").size(), 2u);
}

}  // namespace
}  // namespace keel
