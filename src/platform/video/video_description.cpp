/*
 * Turns the text of a clip file into a description or a short reason for refusing it. The size is
 * checked first, then the text is parsed with bounds, then the members are checked one by one. All
 * steps share one reason string, and leaving it empty is what signals success, so a new check must
 * put text in it to refuse a file.
 */
#include "platform/video/video_description.h"

#include <cmath>

#include "platform/json/json_limits.h"
#include "platform/log/log_value.h"

namespace keel::platform {
namespace {

constexpr const char* kLength = "length";
constexpr const char* kError = "error";

// The reason the members of the object do not make a description, or "".
std::string readMembers(const Json& object, VideoDescription& description) {
    bool hasLength = false;
    for (const auto& [key, value] : object.items()) {
        if (key == kLength) {
            // The type test must come first, because get<double>() throws on a value that is not a
            // number.
            if (!value.is_number() || !std::isfinite(value.get<double>()) ||
                value.get<double>() <= 0.0)
                return "\"length\" must be a number of seconds above 0";
            description.length = value.get<double>();
            hasLength = true;
        } else if (key == kError) {
            if (!value.is_string())
                return "\"error\" must be a text";
            description.error = value.get<std::string>();
        } else {
            return "unknown member \"" + logValue(key) + "\"";
        }
    }
    // {"error": "bad codec"} passes and keeps length 0.0, while {"error": ""} or {} is refused.
    if (!hasLength && description.error.empty())
        return "\"length\" must be a number of seconds above 0";
    return {};
}

}  // namespace

std::optional<VideoDescription> readVideoDescription(std::string_view text, std::string* why) {
    std::string reason;
    VideoDescription description;
    // Oversized text is turned away here, before any parsing work is spent on it.
    if (text.size() > kMaxVideoDescriptionBytes) {
        reason = "more than " + std::to_string(kMaxVideoDescriptionBytes) + " bytes";
    } else if (const auto json = parseJsonBounded(text, &reason); json) {
        reason = json->is_object() ? readMembers(*json, description) : "not a JSON object";
    }
    if (reason.empty())
        return description;
    if (why)
        *why = std::move(reason);
    return std::nullopt;
}

}  // namespace keel::platform
