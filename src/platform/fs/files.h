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

// Replaces (or creates) the file at path with data, so that a failed write
// never leaves a truncated or partly written file:
// - a regular file (or none) is written to a temp file ".keel-XXXXXX" in the
//   same folder, flushed to disk and renamed over it; the temp file is
//   removed on failure. An existing file keeps its mode (and, where allowed,
//   its owner); a new one gets 0666 less the umask.
// - a symbolic link is followed: the file it finally names is replaced as
//   above (created when missing) and the link stays.
// - anything else that is not a folder (a device, a pipe) is written
//   directly.
// The folder must exist. A folder at path is an error.
//
// Unflushed skips the flush before the rename: still never a torn file in the
// running system, but after a power loss the file may read as its old
// content, empty or short. Only for files whose loss is harmless.
enum class Durability { Flushed, Unflushed };
bool replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> data,
                           std::string* error = nullptr,
                           Durability durability = Durability::Flushed);
bool replaceFileAtomically(const std::string& path, std::string_view text,
                           std::string* error = nullptr);

// Copies the regular file src to dst, which must not exist (not even as a
// link): the copy is written to a temp file in dst's folder, flushed and put
// in place only when complete, so a failed copy leaves nothing at dst. The
// copy gets src's mode. dst's folder must exist.
bool copyToNewFile(const std::string& src, const std::string& dst, std::string* error = nullptr);

// Writes all of data to an open file descriptor (standard output, for
// tools), retrying short writes; false with a reason when a write fails.
bool writeToDescriptor(int fd, std::span<const std::uint8_t> data, std::string* error = nullptr);

}  // namespace keel::platform
