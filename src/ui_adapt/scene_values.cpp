/*
 * Converts JSON values to engine types strictly: a wrong type or an out-of-range number throws
 * std::invalid_argument instead of being coerced. Each range is checked before the narrowing cast,
 * and colours build on the integer check.
 */
#include "ui_adapt/scene_values.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace keel {

float floatValue(const platform::Json& value) {
    if (!value.is_number())
        throw std::invalid_argument("a number expected");
    const double number = value.get<double>();
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with values such as 1e39.
    if (!(std::fabs(number) <= std::numeric_limits<float>::max()))
        throw std::invalid_argument("the number is outside the range of a float");
    return static_cast<float>(number);
}

bool boolValue(const platform::Json& value) {
    if (!value.is_boolean())
        throw std::invalid_argument("a boolean expected");
    return value.get<bool>();
}

std::int32_t int32Value(const platform::Json& value) {
    if (!value.is_number_integer())
        throw std::invalid_argument("an integer expected");
    // Large unsigned values need their own test: 18446744073709551615 read as a signed 64-bit
    // number would become -1 and pass the range check below.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::invalid_argument("the integer is outside the 32-bit range");
        return static_cast<std::int32_t>(value.get<std::uint64_t>());
    }
    const std::int64_t number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        throw std::invalid_argument("the integer is outside the 32-bit range");
    return static_cast<std::int32_t>(number);
}

platform::Color32 color32Value(const platform::Json& value) {
    if (!value.is_array() || value.size() != 4)
        throw std::invalid_argument("a colour is [r, g, b, a]");
    std::uint8_t channels[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int32_t channel = int32Value(value[i]);
        // Checked before the cast to 8 bits, which would turn 256 into 0.
        if (channel < 0 || channel > 255)
            throw std::invalid_argument("a colour channel is an integer from 0 to 255");
        channels[i] = static_cast<std::uint8_t>(channel);
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace keel
