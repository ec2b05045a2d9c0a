#include "net/net_crypto.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <stdexcept>

namespace keel {
namespace {

// The part of [offset, offset + len) inside the buffer; throws when offset
// itself lies outside (only asked for len > 0).
std::span<std::uint8_t> spanInside(std::span<std::uint8_t> buffer, std::int32_t offset,
                                   std::int32_t len, const char* member) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= buffer.size()) {
        throw std::out_of_range(std::string("NetCrypto.") + member + ": offset " +
                                std::to_string(offset) + " is outside the buffer (length " +
                                std::to_string(buffer.size()) + ")");
    }
    const std::size_t start = static_cast<std::size_t>(offset);
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(len), buffer.size() - start);
    return buffer.subspan(start, count);
}

[[noreturn]] void throwPastEnd(std::span<std::uint8_t> buffer, std::int32_t offset,
                               std::int32_t len, const char* member) {
    throw std::out_of_range(std::string("NetCrypto.") + member + ": " + std::to_string(len) +
                            " bytes from offset " + std::to_string(offset) +
                            " run past the end of the buffer (length " +
                            std::to_string(buffer.size()) + ")");
}

bool runsPastEnd(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t len) {
    return std::int64_t{offset} + len > static_cast<std::int64_t>(buffer.size());
}

}  // namespace

void NetCrypto::e_buffer(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t len) {
    if (len > 0) {
        const Key& key = m_encode_arr;
        std::uint8_t k = key[0];
        for (std::uint8_t& byte : spanInside(buffer, offset, len, "e_buffer")) {
            const auto c = static_cast<std::uint8_t>(byte ^ k);
            byte = c;
            k = key[c & 0x0F];
        }
        if (runsPastEnd(buffer, offset, len))
            throwPastEnd(buffer, offset, len, "e_buffer");
    }
    _change_earr();
}

void NetCrypto::d_buffer(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t len) {
    if (len > 0) {
        const Key& key = m_decode_arr;
        std::uint8_t k = key[0];
        for (std::uint8_t& byte : spanInside(buffer, offset, len, "d_buffer")) {
            const auto q = static_cast<std::uint8_t>(byte ^ k);
            byte = q;
            k = key[q & 0x0F];
        }
        if (runsPastEnd(buffer, offset, len))
            throwPastEnd(buffer, offset, len, "d_buffer");
    }
    _change_darr();
}

void NetCrypto::Reset() {
    m_encode_arr = initialEncodeKey;
    m_decode_arr = initialDecodeKey;
}

void NetCrypto::change_earr(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= keylen)
        std::copy_n(bytes.begin(), keylen, m_encode_arr.begin());
}

void NetCrypto::change_darr(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= keylen)
        std::copy_n(bytes.begin(), keylen, m_decode_arr.begin());
}

void NetCrypto::_change_earr() {
    for (std::uint8_t& v : m_encode_arr)
        v = v == 255 ? 1 : static_cast<std::uint8_t>(v + 1);
}

void NetCrypto::_change_darr() {
    for (std::uint8_t& v : m_decode_arr)
        v = v <= 1 ? 255 : static_cast<std::uint8_t>(v - 1);
}

}  // namespace keel
