#pragma once

#include <string>

#include "platform/json/json_fwd.h"
#include "platform/scene/math.h"

// Readers for the serialised fields of components in scene documents. Each
// takes the field's JSON value and throws std::invalid_argument, with a short
// reason, for a value of the wrong kind or range; the component registry logs
// that and leaves the field as it was.

namespace keel::platform {

// A finite number within the range of a float.
float floatField(const Json& value);
// An integer number within the range of a signed 32-bit integer.
int intField(const Json& value);
bool boolField(const Json& value);
std::string textField(const Json& value);
// A list of three numbers, [x, y, z].
Vec3 vec3Field(const Json& value);
// A list of three or four numbers, [r, g, b] or [r, g, b, a] (a = 1 when absent).
Color colorField(const Json& value);

}  // namespace keel::platform
