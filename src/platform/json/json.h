#pragma once

#include <nlohmann/json.hpp>

namespace keel::platform {

// JSON whose objects keep the order in which keys were written; used for every
// file whose key order is part of its format.
using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

}  // namespace keel::platform
