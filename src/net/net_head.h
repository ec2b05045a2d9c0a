#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/byte_array.h"

namespace keel {

// The size header in front of every frame body on the game-server connection:
// the body size in base-128 digits, most significant first, bit 0x80 set on
// every header byte but the last. Encoding and decoding may share one object:
// Encode uses only the header buffer, Decode only its length and the counters.
// Decode works incrementally, so a header split over two arrivals resumes
// where it stopped.
class NetHead {
public:
    // The header buffer length when none is given.
    static constexpr std::uint8_t MAX_HEADER_LENGTH = 8;
    // Bytes the largest non-negative 32-bit size needs.
    static constexpr std::size_t kLongestHeader = 5;

    NetHead() : NetHead(MAX_HEADER_LENGTH) {}
    explicit NetHead(std::uint8_t headerLength) : m_headbytes(headerLength) {}

    // A new array holding the header of bodysize. Throws std::out_of_range when the
    // size needs more bytes than the header buffer holds (every negative size
    // does: it never shifts down to 0).
    platform::ByteArray Encode(std::int32_t bodysize);
    // The same into out (at least the header buffer's length); returns the
    // header length.
    std::size_t EncodeInto(std::int32_t bodysize, std::span<std::uint8_t> out);

    // Reads the header that starts at buffer[offset], count bytes being
    // available from there. Returns the header length once its last byte is
    // read, 0 while more bytes are needed, -1 when the header runs past the
    // header buffer length + 1 bytes (and again on every later call until
    // Reset). Throws std::out_of_range when it would read outside the buffer.
    std::int32_t Decode(std::span<const std::uint8_t> buffer, std::int32_t offset,
                        std::int32_t count);
    // The decoded body size; clears the decoder.
    std::int32_t Reset();

    std::size_t headerLength() const { return m_headbytes.size(); }
    std::int32_t bodySize() const { return m_bodysize; }
    std::int32_t headerBytesRead() const { return m_headlen; }

private:
    std::vector<std::uint8_t> m_headbytes;
    std::int32_t m_bodysize = 0;
    std::int32_t m_headlen = 0;
};

}  // namespace keel
