/*
 * Allocates zeroed shared storage for byte arrays and fills it with copies of given bytes.
 */
#include "platform/core/byte_array.h"

#include <algorithm>

namespace keel::platform {

ByteArray::ByteArray(std::size_t length)
    : bytes_(std::make_shared<std::uint8_t[]>(length)), size_(length) {}

// Empty input gives an array of length 0, which is not null.
ByteArray ByteArray::copyOf(std::span<const std::uint8_t> bytes) {
    ByteArray array(bytes.size());
    std::copy(bytes.begin(), bytes.end(), array.data());
    return array;
}

ByteArray ByteArray::copyOf(std::string_view bytes) {
    return copyOf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace keel::platform
