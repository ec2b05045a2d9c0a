#include "script_host/files/lua_buffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <stdexcept>

#include "script_host/files/text_decoding.h"

namespace keel {
namespace {

[[noreturn]] void throwOutOfRange(const char* operation, std::string detail) {
    throw std::out_of_range(std::string("LuaBuffer.") + operation + ": " + detail);
}

// The checked start of [offset, offset + width) in an array of size bytes.
// Written as a subtraction so that a huge width cannot wrap around.
std::size_t checkedStart(const char* operation, std::size_t size, int offset, std::size_t width) {
    if (offset < 0)
        throwOutOfRange(operation, "negative offset " + std::to_string(offset));
    const auto start = static_cast<std::size_t>(offset);
    if (start > size || width > size - start) {
        throwOutOfRange(operation, std::to_string(width) + " bytes at offset " +
                                       std::to_string(offset) + " do not fit an array of " +
                                       std::to_string(size) + " bytes");
    }
    return start;
}

template <std::size_t N>
using Pattern = std::array<std::uint8_t, N>;

template <std::size_t N, typename Unsigned>
Pattern<N> littleEndian(Unsigned value) {
    Pattern<N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return out;
}

template <typename Unsigned>
Unsigned readLittleEndian(const char* operation, std::span<const std::uint8_t> bytes, int offset) {
    constexpr std::size_t width = sizeof(Unsigned);
    const std::size_t start = checkedStart(operation, bytes.size(), offset, width);
    Unsigned value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<Unsigned>(static_cast<Unsigned>(bytes[start + i]) << (8 * i));
    return value;
}

void copyChecked(const char* operation, std::span<std::uint8_t> bytes, int offset,
                 std::span<const std::uint8_t> pattern) {
    const std::size_t start = checkedStart(operation, bytes.size(), offset, pattern.size());
    std::copy(pattern.begin(), pattern.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start));
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void LuaBuffer::Write(std::span<std::uint8_t> bytes, std::string_view value, int offset) {
    copyChecked("Write", bytes, offset, asBytes(value));
}

void LuaBuffer::WriteUInt8(std::span<std::uint8_t> bytes, std::uint8_t value, int offset) {
    copyChecked("WriteUInt8", bytes, offset, Pattern<1>{value});
}

void LuaBuffer::WriteInt8(std::span<std::uint8_t> bytes, std::int8_t value, int offset) {
    copyChecked("WriteInt8", bytes, offset, Pattern<1>{static_cast<std::uint8_t>(value)});
}

void LuaBuffer::WriteUInt16(std::span<std::uint8_t> bytes, std::uint16_t value, int offset) {
    copyChecked("WriteUInt16", bytes, offset, littleEndian<2>(value));
}

void LuaBuffer::WriteInt16(std::span<std::uint8_t> bytes, std::int16_t value, int offset) {
    copyChecked("WriteInt16", bytes, offset, littleEndian<2>(static_cast<std::uint16_t>(value)));
}

void LuaBuffer::WriteUInt32(std::span<std::uint8_t> bytes, std::uint32_t value, int offset) {
    copyChecked("WriteUInt32", bytes, offset, littleEndian<4>(value));
}

void LuaBuffer::WriteInt32(std::span<std::uint8_t> bytes, std::int32_t value, int offset) {
    copyChecked("WriteInt32", bytes, offset, littleEndian<4>(static_cast<std::uint32_t>(value)));
}

void LuaBuffer::WriteDouble(std::span<std::uint8_t> bytes, double value, int offset) {
    copyChecked("WriteDouble", bytes, offset, littleEndian<8>(std::bit_cast<std::uint64_t>(value)));
}

std::uint8_t LuaBuffer::ReadUInt8(std::span<const std::uint8_t> bytes, int offset) {
    return readLittleEndian<std::uint8_t>("ReadUInt8", bytes, offset);
}

std::int8_t LuaBuffer::ReadInt8(std::span<const std::uint8_t> bytes, int offset) {
    return static_cast<std::int8_t>(readLittleEndian<std::uint8_t>("ReadInt8", bytes, offset));
}

std::uint16_t LuaBuffer::ReadUInt16(std::span<const std::uint8_t> bytes, int offset) {
    return readLittleEndian<std::uint16_t>("ReadUInt16", bytes, offset);
}

std::int16_t LuaBuffer::ReadInt16(std::span<const std::uint8_t> bytes, int offset) {
    return static_cast<std::int16_t>(readLittleEndian<std::uint16_t>("ReadInt16", bytes, offset));
}

std::uint32_t LuaBuffer::ReadUInt32(std::span<const std::uint8_t> bytes, int offset) {
    return readLittleEndian<std::uint32_t>("ReadUInt32", bytes, offset);
}

std::int32_t LuaBuffer::ReadInt32(std::span<const std::uint8_t> bytes, int offset) {
    return static_cast<std::int32_t>(readLittleEndian<std::uint32_t>("ReadInt32", bytes, offset));
}

double LuaBuffer::ReadDouble(std::span<const std::uint8_t> bytes, int offset) {
    return std::bit_cast<double>(readLittleEndian<std::uint64_t>("ReadDouble", bytes, offset));
}

std::string LuaBuffer::ToString(std::span<const std::uint8_t> bytes) {
    return decodeUtf8(bytes);
}

std::string LuaBuffer::ToString(std::span<const std::uint8_t> bytes, int offset, int len) {
    if (len < 0)
        throwOutOfRange("ToString", "negative length " + std::to_string(len));
    const auto width = static_cast<std::size_t>(len);
    const std::size_t start = checkedStart("ToString", bytes.size(), offset, width);
    return decodeUtf8(bytes.subspan(start, width));
}

std::vector<std::uint8_t> LuaBuffer::ToBytes(std::string_view str) {
    const std::span<const std::uint8_t> text = asBytes(str);
    return {text.begin(), text.end()};
}

}  // namespace keel
