/*
 * Runs the shared bounded parse for the order-keeping JSON type, always with kMaxJsonDepth as the
 * limit.
 */
#include "platform/json/json_limits.h"
#include "platform/json/json_parse_bounded.h"

namespace keel::platform {

std::optional<OrderedJson> parseOrderedJsonBounded(std::string_view text, std::string* error) {
    return detail::parseBounded<OrderedJson>(text, error, kMaxJsonDepth);
}

}  // namespace keel::platform
