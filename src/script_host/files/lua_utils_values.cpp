#include <cstddef>
#include <stdexcept>

#include "platform/random/random.h"
#include "script_host/files/lua_utils.h"

namespace keel {

void LuaUtils::XorByte(std::span<std::uint8_t> src, std::int32_t key) {
    const auto keyByte = static_cast<std::uint8_t>(static_cast<std::uint32_t>(key) & 0xFFu);
    for (std::uint8_t& b : src)
        b ^= keyByte;
}

void LuaUtils::XorByte(std::span<std::uint8_t> src, std::span<const std::uint8_t> key) {
    if (src.empty())
        return;
    if (key.empty())
        throw std::invalid_argument("LuaUtils.XorByte: the key array is empty");
    // One index into the key instead of a division per byte. key may be src
    // itself; reading it as we go matches a plain loop over the two arrays.
    std::size_t k = 0;
    for (std::uint8_t& b : src) {
        b ^= key[k];
        if (++k == key.size())
            k = 0;
    }
}

std::int32_t LuaUtils::IntLeft(std::int32_t src, std::int32_t left) {
    // Shifted as unsigned, so bits pushed into or past the sign bit are defined.
    const std::uint32_t shifted = static_cast<std::uint32_t>(src) << (left & 31);
    return static_cast<std::int32_t>(shifted);
}

std::int32_t LuaUtils::IntRight(std::int32_t src, std::int32_t right) {
    return src >> (right & 31);
}

std::int32_t LuaUtils::IntAnd(std::int32_t src, std::int32_t other) {
    return src & other;
}

std::int32_t LuaUtils::IntOr(std::int32_t src, std::int32_t other) {
    return src | other;
}

std::int32_t LuaUtils::IntXor(std::int32_t src, std::int32_t other) {
    return src ^ other;
}

std::int32_t LuaUtils::Rand(std::int32_t min, std::int32_t max) {
    if (min >= max)
        return min;
    return platform::Random::shared().range(min, max);
}

}  // namespace keel
