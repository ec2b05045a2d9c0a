#include "net/net_head.h"

#include <string>

#include <stdexcept>

namespace keel {

std::size_t NetHead::EncodeInto(const std::int32_t size, std::span<std::uint8_t> out) {
    std::int32_t bodysize = size;
    std::size_t groups = 0;
    std::uint8_t mark = 0;
    do {
        if (groups >= m_headbytes.size()) {
            throw std::out_of_range("NetHead.Encode: body size " + std::to_string(size) +
                                    " needs more than " + std::to_string(m_headbytes.size()) +
                                    " header bytes");
        }
        // The signed remainder, as the wire format was first written; for a
        // non-negative size it is the low seven bits.
        m_headbytes[groups++] = static_cast<std::uint8_t>((bodysize % 128) | mark);
        bodysize >>= 7;
        mark = 0x80;
    } while (bodysize != 0);
    for (std::size_t i = 0; i < groups; ++i)
        out[i] = m_headbytes[groups - 1 - i];
    return groups;
}

platform::ByteArray NetHead::Encode(std::int32_t bodysize) {
    std::uint8_t header[256];
    const std::size_t length = EncodeInto(bodysize, header);
    return platform::ByteArray::copyOf(std::span<const std::uint8_t>(header, length));
}

std::int32_t NetHead::Decode(std::span<const std::uint8_t> buffer, std::int32_t offset,
                             std::int32_t count) {
    const auto limit = static_cast<std::int32_t>(m_headbytes.size());
    while (m_headlen < count) {
        if (m_headlen > limit)
            return -1;
        const std::int64_t index = std::int64_t{offset} + m_headlen;
        if (index < 0 || index >= static_cast<std::int64_t>(buffer.size())) {
            throw std::out_of_range("NetHead.Decode: index " + std::to_string(index) +
                                    " is outside the buffer (length " +
                                    std::to_string(buffer.size()) + ")");
        }
        const std::uint8_t b = buffer[static_cast<std::size_t>(index)];
        // 32-bit arithmetic: bits carried past the top are dropped.
        const auto shifted = static_cast<std::uint32_t>(m_bodysize) << 7;
        m_bodysize = static_cast<std::int32_t>(shifted | (b & 0x7Fu));
        ++m_headlen;
        if ((b & 0x80) == 0)
            return m_headlen;
    }
    return 0;
}

std::int32_t NetHead::Reset() {
    const std::int32_t size = m_bodysize;
    m_bodysize = 0;
    m_headlen = 0;
    return size;
}

}  // namespace keel
