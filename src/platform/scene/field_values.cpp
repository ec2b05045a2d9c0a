#include "platform/scene/field_values.h"
#include "platform/json/json.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace keel::platform {

float floatField(const Json& value) {
    if (!value.is_number())
        throw std::invalid_argument("a number is needed");
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw std::invalid_argument("the number is beyond a float");
    return static_cast<float>(d);
}

int intField(const Json& value) {
    if (!value.is_number_integer())
        throw std::invalid_argument("an integer is needed");
    if (value.is_number_unsigned()) {
        if (value.get<unsigned long long>() >
            static_cast<unsigned long long>(std::numeric_limits<int>::max()))
            throw std::invalid_argument("the integer is beyond 32 bits");
        return static_cast<int>(value.get<unsigned long long>());
    }
    const long long n = value.get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw std::invalid_argument("the integer is beyond 32 bits");
    return static_cast<int>(n);
}

bool boolField(const Json& value) {
    if (!value.is_boolean())
        throw std::invalid_argument("true or false is needed");
    return value.get<bool>();
}

std::string textField(const Json& value) {
    if (!value.is_string())
        throw std::invalid_argument("a text is needed");
    return value.get<std::string>();
}

Vec3 vec3Field(const Json& value) {
    if (!value.is_array() || value.size() != 3)
        throw std::invalid_argument("a list of three numbers is needed");
    return {floatField(value[0]), floatField(value[1]), floatField(value[2])};
}

Color colorField(const Json& value) {
    if (!value.is_array() || value.size() < 3 || value.size() > 4)
        throw std::invalid_argument("a list of three or four numbers is needed");
    return {floatField(value[0]), floatField(value[1]), floatField(value[2]),
            value.size() == 4 ? floatField(value[3]) : 1.0f};
}

}  // namespace keel::platform
