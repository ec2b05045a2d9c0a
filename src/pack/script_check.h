#pragma once

#include <vector>

#include "pack/source_files.h"

namespace keel::pack {

// Compiles every script (the ".lua" files of the list) with the Lua VM this
// build runs, without running any of them. Throws PackFailure naming the
// first script that does not compile, with its line and the compiler's
// reason.
void checkScriptsCompile(const std::vector<SourceFile>& scripts);

}  // namespace keel::pack
