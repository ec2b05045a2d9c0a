#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/json.h"

namespace keel::platform {

// The deepest nesting of arrays and objects that any JSON document read by the
// framework or its tools may have. Deeper documents are refused before they
// are parsed, so that no recursive walk over them can exhaust the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// The nesting depth of arrays and objects in a JSON text, counted by one scan
// that skips strings; a text that is not JSON still gets a depth.
std::size_t jsonNestingDepth(std::string_view text);

// Parses a JSON text whose nesting is at most maxDepth. On failure returns
// nullopt and, when asked, a short reason: "nested deeper than 256 levels" or
// "not valid JSON". Never throws for any input.
std::optional<Json> parseJsonBounded(std::string_view text, std::string* error = nullptr,
                                     std::size_t maxDepth = kMaxJsonDepth);
std::optional<OrderedJson> parseOrderedJsonBounded(std::string_view text,
                                                   std::string* error = nullptr);

}  // namespace keel::platform
