/*
 * Finds how deeply a JSON text nests with one flat scan, so the bounded parse can refuse a text
 * before the parser sees it. The scan keeps two counters and two flags, so its stack use does not
 * grow with the input.
 */
#include "platform/json/json_limits.h"

#include "platform/json/json_parse_bounded.h"

namespace keel::platform {

std::size_t jsonNestingDepth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The byte after a backslash is skipped unread: in "a\"[" the escaped quote does not
            // end the string, so the bracket is not counted.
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
                // depth is unsigned, so a stray closer must not wrap it: "][" gives 1.
                if (depth > 0)
                    --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

std::optional<Json> parseJsonBounded(std::string_view text, std::string* error,
                                     std::size_t maxDepth) {
    return detail::parseBounded<Json>(text, error, maxDepth);
}

}  // namespace keel::platform
