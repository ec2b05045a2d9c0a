#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/files.h"

namespace keel::pack {

// Reading a source tree. Every function throws PackFailure with a one-line
// reason when something cannot be read.

// A name that the pipeline skips: it starts with "." (".git", ".DS_Store").
bool isHiddenName(const std::filesystem::path& name);

// Every regular file below folder, recursively, as paths relative to folder
// with "/" separators, sorted; hidden files and folders are skipped.
std::vector<std::string> listFiles(const std::filesystem::path& folder);

platform::Bytes readSourceFile(const std::filesystem::path& path);

}  // namespace keel::pack
