#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/json/json_fwd.h"
#include "platform/scene/math.h"

// Readers for the serialised fields of components in scene documents. Each
// takes the field's JSON value and throws std::invalid_argument, with a short
// reason, for a value of the wrong kind or range; the component registry logs
// that and leaves the field as it was.

namespace keel::platform {

// What a ranged reader does with a number of the right kind outside its range:
// refuse the value, or bring it to the nearest end of the range.
enum class OutOfRange { Refuse, Clamp };

struct IntRange {
    int lo = std::numeric_limits<int>::min();
    int hi = std::numeric_limits<int>::max();
};

struct FloatRange {
    float lo = -std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::max();
};

// A finite number within the range of a float.
float floatField(const Json& value);
// A number within the range, refused or clamped beyond it. A number beyond a
// float (even an infinite one) counts as out of range.
float floatInRange(const Json& value, FloatRange range, OutOfRange rule);
// A finite number of 0 or more, such as a time in seconds, kept as a double.
double secondsField(const Json& value);
// An integer number within the range of a signed 32-bit integer.
int intField(const Json& value);
// An integer number within the range, refused or clamped beyond it; any
// integer the document holds, however large, is clamped.
int intInRange(const Json& value, IntRange range, OutOfRange rule);
bool boolField(const Json& value);
std::string textField(const Json& value);
// A list of texts.
std::vector<std::string> textListField(const Json& value);
// A list of two numbers, [x, y].
Vec2 vec2Field(const Json& value);
// A list of three numbers, [x, y, z].
Vec3 vec3Field(const Json& value);
// A list of four numbers, such as [x, y, width, height].
std::array<float, 4> vec4Field(const Json& value);
// A list of three or four numbers, [r, g, b] or [r, g, b, a] (a = 1 when absent).
Color colorField(const Json& value);
// A list of four integers 0..255, [r, g, b, a].
std::array<std::uint8_t, 4> rgba8Field(const Json& value);

}  // namespace keel::platform
