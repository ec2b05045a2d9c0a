#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace keel::test {

// Runs check in a child process in which a fresh folder is a file system of
// `bytes` bytes (a private tmpfs, unmounted when the child ends), so that
// writes there run out of space for real. check returns "" when all went
// well, else a description of what did not; it must not use test
// assertions, which cannot report from the child. The rest of the file
// system is shared with the test. Returns nullopt when this machine cannot
// mount one (no privilege, no user namespaces): the caller skips.
std::optional<std::string> onTinyDisk(std::size_t bytes,
                                      const std::function<std::string(const std::string&)>& check);

}  // namespace keel::test
