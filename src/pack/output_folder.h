#pragma once

#include <filesystem>
#include <string_view>

#include "pack/content.h"

namespace keel::pack {

// Makes `folder` hold exactly `files`, all at once: they are written into a
// fresh temp folder beside it, which then takes its place; the old folder
// goes only after that. On any failure the old folder stays as it was and the
// temp folder is removed. An existing folder is replaced only when it is
// empty or holds `marker` (a file that an earlier run wrote), so that a wrong
// path never deletes unrelated files. Throws PackFailure.
void replaceFolder(const std::filesystem::path& folder, const FolderFiles& files,
                   std::string_view marker);

}  // namespace keel::pack
