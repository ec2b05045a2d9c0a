#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace keel::player {

// The files named on keel-player's command line (--input, --java-profile)
// are small JSON documents; anything larger is refused before it is read.
inline constexpr std::size_t kMaxOptionFileBytes = 16 * 1024 * 1024;

// The content of a regular file of at most kMaxOptionFileBytes, or nothing
// with a short reason: "cannot be read: Is a directory", "is larger than
// 16777216 bytes". A folder, a device or a pipe is never read.
std::optional<std::string> readOptionFile(const std::string& path, std::string* error);

}  // namespace keel::player
