#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keel::platform {

// What a built-in video clip's file "builtin/<name>.video" holds: a JSON
// object with "length" (seconds, a finite number above 0) and, for a clip the
// decoder cannot read, "error" (the decoder's message). A clip needs a length
// unless its error is a text that is not empty. No other member belongs in
// it, and the whole file is at most kMaxVideoDescriptionBytes long. The
// player and keel-pack read descriptions with this one reader.
struct VideoDescription {
    double length = 0.0;
    std::string error;  // "" for a playable clip
};

inline constexpr std::size_t kMaxVideoDescriptionBytes = 64 * 1024;
inline constexpr std::string_view kVideoFileExtension = ".video";

// The description in text, or none with a short reason in why, such as
// "not a JSON object" or "unknown member \"loop\"". Never throws.
std::optional<VideoDescription> readVideoDescription(std::string_view text, std::string* why);

}  // namespace keel::platform
