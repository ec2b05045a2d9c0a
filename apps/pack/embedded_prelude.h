#pragma once

#include <vector>

#include "pack/script_bundle.h"

namespace keel::pack {

// The binding layer's prelude scripts (src/platform/lua/prelude/**.lua),
// compiled into keel-pack by embed_prelude.cmake; paths relative to prelude/.
std::vector<ScriptFile> embeddedPreludeScripts();

}  // namespace keel::pack
