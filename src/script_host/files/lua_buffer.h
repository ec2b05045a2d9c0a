#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keel {

// The scripts' byte buffer library: numbers and UTF-8 text read from and written
// to fixed-length byte arrays at 0-based offsets. Multi-byte numbers are
// little-endian. Nothing here keeps state or grows an array.
//
// Values arrive already in their stored width (the binding layer keeps the low
// 8 or 16 bits of a script number, and the two's complement for UInt32). Every
// access is checked before any byte is touched: one that does not fit the array
// (negative offset or length, or offset plus width past the end) throws
// std::out_of_range naming the operation, and a failed write leaves the array
// unchanged.
class LuaBuffer {
public:
    LuaBuffer() = default;

    // Copies the text's bytes as they are: texts are UTF-8 already, no byte-order
    // mark is added and no terminator written.
    static void Write(std::span<std::uint8_t> bytes, std::string_view value, int offset);

    static void WriteUInt8(std::span<std::uint8_t> bytes, std::uint8_t value, int offset);
    static void WriteInt8(std::span<std::uint8_t> bytes, std::int8_t value, int offset);
    static void WriteUInt16(std::span<std::uint8_t> bytes, std::uint16_t value, int offset);
    static void WriteInt16(std::span<std::uint8_t> bytes, std::int16_t value, int offset);
    static void WriteUInt32(std::span<std::uint8_t> bytes, std::uint32_t value, int offset);
    static void WriteInt32(std::span<std::uint8_t> bytes, std::int32_t value, int offset);
    // The double's own 64-bit pattern, NaN payloads included.
    static void WriteDouble(std::span<std::uint8_t> bytes, double value, int offset);

    static std::uint8_t ReadUInt8(std::span<const std::uint8_t> bytes, int offset);
    static std::int8_t ReadInt8(std::span<const std::uint8_t> bytes, int offset);
    static std::uint16_t ReadUInt16(std::span<const std::uint8_t> bytes, int offset);
    static std::int16_t ReadInt16(std::span<const std::uint8_t> bytes, int offset);
    static std::uint32_t ReadUInt32(std::span<const std::uint8_t> bytes, int offset);
    static std::int32_t ReadInt32(std::span<const std::uint8_t> bytes, int offset);
    static double ReadDouble(std::span<const std::uint8_t> bytes, int offset);

    // Decodes UTF-8: each malformed sequence becomes U+FFFD, and a leading
    // byte-order mark is kept as the character U+FEFF.
    static std::string ToString(std::span<const std::uint8_t> bytes);
    static std::string ToString(std::span<const std::uint8_t> bytes, int offset, int len);

    // A new array holding the text's bytes.
    static std::vector<std::uint8_t> ToBytes(std::string_view str);
};

}  // namespace keel
