#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/json_limits.h"

namespace keel::platform::detail {

// The bounded parse for either JSON type. Each type's parser is large to
// compile, so each is made in a file of its own (json_limits.cpp,
// json_limits_ordered.cpp).
template <class J>
std::optional<J> parseBounded(std::string_view text, std::string* error, std::size_t maxDepth) {
    if (jsonNestingDepth(text) > maxDepth) {
        if (error)
            *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    J doc = J::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        if (error)
            *error = "not valid JSON";
        return std::nullopt;
    }
    return doc;
}

}  // namespace keel::platform::detail
