#pragma once

#include <cstdint>

#include "platform/json/json.h"
#include "platform/ui/mesh_builder.h"

namespace keel {

// Strict readers of serialised field values: each throws std::invalid_argument
// when the value is not of its kind (a boolean is no number here), so the
// component registry logs the field and skips it.
float floatValue(const platform::Json& value);
bool boolValue(const platform::Json& value);
std::int32_t int32Value(const platform::Json& value);
// [r, g, b, a], integers 0..255.
platform::Color32 color32Value(const platform::Json& value);

}  // namespace keel
