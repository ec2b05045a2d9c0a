/*
 * Turns single JSON values into the C++ types that component fields need. The helpers check the
 * kind first and read the number into a wide type, long double for integers and double for other
 * numbers; the range is tested there and the narrowing cast comes last. The list readers check the
 * length and then use a single-value reader on each element, so one bad element fails the whole
 * list.
 */
#include "platform/scene/field_values.h"
#include "platform/json/json.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace keel::platform {

namespace {

// The integer as a long double, which holds every 64-bit integer's order.
long double integerOf(const Json& value) {
    if (!value.is_number_integer())
        throw std::invalid_argument("an integer is needed");
    // A value such as 2^64 - 1 does not fit std::int64_t, so unsigned numbers are read by a path
    // of their own.
    if (value.is_number_unsigned())
        return static_cast<long double>(value.get<std::uint64_t>());
    return static_cast<long double>(value.get<std::int64_t>());
}

std::string rangeText(IntRange range) {
    return std::to_string(range.lo) + ".." + std::to_string(range.hi);
}

double numberOf(const Json& value) {
    if (!value.is_number())
        throw std::invalid_argument("a number is needed");
    return value.get<double>();
}

bool withinFloat(double d) {
    // Tested as a double because casting a value beyond the float range is undefined: 1e39 is
    // finite here but larger than any float.
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

std::uint8_t channelOf(const Json& value) {
    // The kind is tested first so that a non-integer gets this message and not the one from
    // integerOf.
    if (!value.is_number_integer() || integerOf(value) < 0 || integerOf(value) > 255)
        throw std::invalid_argument("a colour channel is an integer from 0 to 255");
    return static_cast<std::uint8_t>(integerOf(value));
}

}  // namespace

float floatField(const Json& value) {
    const double d = numberOf(value);
    if (!withinFloat(d))
        throw std::invalid_argument("the number is beyond a float");
    return static_cast<float>(d);
}

float floatInRange(const Json& value, FloatRange range, OutOfRange rule) {
    const double d = numberOf(value);
    // NaN fails every comparison, so without this test Clamp would turn it into range.hi.
    if (std::isnan(d))
        throw std::invalid_argument("the number is beyond a float");
    if (d >= range.lo && d <= range.hi)
        return static_cast<float>(d);
    // For a range of 0 to 1, the value 2 is reported as out of range and 1e39 as beyond a float.
    if (rule == OutOfRange::Refuse)
        throw std::invalid_argument(withinFloat(d) ? "the number is out of range"
                                                   : "the number is beyond a float");
    // Reached by infinities too: for 0 to 1, -3 gives 0 and positive infinity gives 1.
    return d < range.lo ? range.lo : range.hi;
}

double secondsField(const Json& value) {
    const double d = numberOf(value);
    if (!std::isfinite(d) || d < 0.0)
        throw std::invalid_argument("a finite number of 0 or more is needed");
    return d;
}

int intField(const Json& value) {
    const long double n = integerOf(value);
    // Compared before the cast, so 2147483648 is refused and does not turn into some other int.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw std::invalid_argument("the integer is beyond 32 bits");
    return static_cast<int>(n);
}

int intInRange(const Json& value, IntRange range, OutOfRange rule) {
    const long double n = integerOf(value);
    if (n >= range.lo && n <= range.hi)
        return static_cast<int>(n);
    if (rule == OutOfRange::Refuse)
        throw std::invalid_argument("the integer is out of range " + rangeText(range));
    // For 0 to 10, -4 gives 0 and 12 gives 10. This relies on lo not being above hi.
    return n < range.lo ? range.lo : range.hi;
}

bool boolField(const Json& value) {
    // Numbers do not stand in for truth values: 0 and 1 throw.
    if (!value.is_boolean())
        throw std::invalid_argument("true or false is needed");
    return value.get<bool>();
}

std::string textField(const Json& value) {
    if (!value.is_string())
        throw std::invalid_argument("a text is needed");
    return value.get<std::string>();
}

std::vector<std::string> textListField(const Json& value) {
    if (!value.is_array())
        throw std::invalid_argument("a list of texts is needed");
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const Json& item : value)
        texts.push_back(textField(item));
    return texts;
}

Vec2 vec2Field(const Json& value) {
    if (!value.is_array() || value.size() != 2)
        throw std::invalid_argument("a list of two numbers is needed");
    return {floatField(value[0]), floatField(value[1])};
}

Vec3 vec3Field(const Json& value) {
    if (!value.is_array() || value.size() != 3)
        throw std::invalid_argument("a list of three numbers is needed");
    return {floatField(value[0]), floatField(value[1]), floatField(value[2])};
}

std::array<float, 4> vec4Field(const Json& value) {
    if (!value.is_array() || value.size() != 4)
        throw std::invalid_argument("a list of four numbers is needed");
    return {floatField(value[0]), floatField(value[1]), floatField(value[2]), floatField(value[3])};
}

Color colorField(const Json& value) {
    if (!value.is_array() || value.size() < 3 || value.size() > 4)
        throw std::invalid_argument("a list of three or four numbers is needed");
    // Channels are plain floats with no limit of 0 to 1, so 2.5 is kept as it is.
    return {floatField(value[0]), floatField(value[1]), floatField(value[2]),
            value.size() == 4 ? floatField(value[3]) : 1.0f};
}

std::array<std::uint8_t, 4> rgba8Field(const Json& value) {
    if (!value.is_array() || value.size() != 4)
        throw std::invalid_argument("a list of four integers 0..255 is needed");
    return {channelOf(value[0]), channelOf(value[1]), channelOf(value[2]), channelOf(value[3])};
}

}  // namespace keel::platform
