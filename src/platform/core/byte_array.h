#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace keel::platform {

// A fixed-length array of bytes shared by reference: copies of a ByteArray see
// the same bytes, so changes made in place by the framework are visible to the
// scripts that hold it. A default-made ByteArray is null (no array at all).
class ByteArray {
public:
    ByteArray() = default;
    // length bytes, all zero.
    explicit ByteArray(std::size_t length);

    static ByteArray copyOf(std::span<const std::uint8_t> bytes);
    static ByteArray copyOf(std::string_view bytes);

    bool isNull() const { return !bytes_; }
    explicit operator bool() const { return !isNull(); }

    std::size_t size() const { return size_; }
    std::uint8_t* data() const { return bytes_.get(); }
    std::span<std::uint8_t> span() const { return {bytes_.get(), size_}; }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.get()), size_}; }
    std::uint8_t& operator[](std::size_t index) const { return bytes_[index]; }

    // Same storage (not merely equal bytes).
    bool sameArrayAs(const ByteArray& other) const { return bytes_ == other.bytes_; }
    const void* identity() const { return bytes_.get(); }

private:
    std::shared_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
};

}  // namespace keel::platform
