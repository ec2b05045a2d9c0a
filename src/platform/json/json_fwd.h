#pragma once

#include <nlohmann/json_fwd.hpp>

namespace keel::platform {

// JSON whose objects keep the order in which keys were written; used for every
// file whose key order is part of its format. Include platform/json/json.h
// to use them; this header only names them, for declarations.
using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

}  // namespace keel::platform
