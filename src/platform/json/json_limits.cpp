#include "platform/json/json_limits.h"

namespace keel::platform {

std::size_t jsonNestingDepth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > deepest)
                    deepest = depth;
                break;
            case ']':
            case '}':
                if (depth > 0)
                    --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

namespace {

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

}  // namespace

std::optional<Json> parseJsonBounded(std::string_view text, std::string* error,
                                     std::size_t maxDepth) {
    return parseBounded<Json>(text, error, maxDepth);
}

std::optional<OrderedJson> parseOrderedJsonBounded(std::string_view text, std::string* error) {
    return parseBounded<OrderedJson>(text, error, kMaxJsonDepth);
}

}  // namespace keel::platform
