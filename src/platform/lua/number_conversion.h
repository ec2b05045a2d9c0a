#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

namespace keel::platform {

// How a Lua number becomes an integer parameter. Every binding goes through
// these, so scripts see one rule everywhere:
//  - 32-bit: truncated toward zero, clamped to the type's range, NaN gives 0;
//  - 8- and 16-bit: the low bits of the 32-bit result (two's complement);
//  - unsigned 32-bit: a negative number gives the two's complement of its
//    32-bit value, anything from 4294967295 up gives 4294967295.

constexpr std::int32_t toInt32(double value) {
    if (value != value)  // NaN
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

constexpr std::uint32_t toUint32(double value) {
    if (value != value)
        return 0;
    if (value >= 4294967295.0)
        return std::numeric_limits<std::uint32_t>::max();
    if (value >= 0.0)
        return static_cast<std::uint32_t>(value);
    return static_cast<std::uint32_t>(toInt32(value));
}

constexpr std::uint16_t toUint16(double value) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(toInt32(value)) & 0xFFFFu);
}
constexpr std::int16_t toInt16(double value) {
    return static_cast<std::int16_t>(toUint16(value));
}
constexpr std::uint8_t toUint8(double value) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(toInt32(value)) & 0xFFu);
}
constexpr std::int8_t toInt8(double value) {
    return static_cast<std::int8_t>(toUint8(value));
}

template <class T>
inline constexpr bool isLuaNumberType = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> &&
                                        (sizeof(T) <= 4 || std::is_floating_point_v<T>);

// The parameter conversion for any arithmetic type scripts may pass.
template <class T>
constexpr T numberTo(double value) {
    static_assert(isLuaNumberType<T>, "no conversion from a Lua number to this type");
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value);
    } else if constexpr (sizeof(T) == 4) {
        if constexpr (std::is_signed_v<T>)
            return static_cast<T>(toInt32(value));
        else
            return static_cast<T>(toUint32(value));
    } else if constexpr (sizeof(T) == 2) {
        if constexpr (std::is_signed_v<T>)
            return static_cast<T>(toInt16(value));
        else
            return static_cast<T>(toUint16(value));
    } else {
        if constexpr (std::is_signed_v<T>)
            return static_cast<T>(toInt8(value));
        else
            return static_cast<T>(toUint8(value));
    }
}

}  // namespace keel::platform
