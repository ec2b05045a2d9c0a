#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keel::platform {

using Bytes = std::vector<std::uint8_t>;

// Reads a whole regular file; nullopt when it is missing, a folder or unreadable.
std::optional<Bytes> readWholeFile(const std::string& path, std::string* error = nullptr);

// Replaces (or creates) the file at path with data: the bytes go to a temp file
// in the same folder, which is then renamed over the target, so a failed write
// never leaves a truncated file. The folder must exist.
bool replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> data,
                           std::string* error = nullptr);
bool replaceFileAtomically(const std::string& path, std::string_view text,
                           std::string* error = nullptr);

}  // namespace keel::platform
