#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/lua/lua_api.h"

namespace keel::platform {

// A script as the reader hands it over. chunkName tells where the reader found
// it (a file, an asset; empty: not told). Chunks are named after the requested
// name, or after chunkName for a VM set up for a remote debugger.
struct ScriptSource {
    std::string code;
    std::string chunkName;
};

// The VM's one way to scripts: require, dofile, loadfile and the VM's own
// runScript all ask it; nothing is searched on disk. The name it receives:
//  - require "a.b.c" asks for "a/b/c" (dots become "/", no ".lua");
//  - dofile(name), loadfile(name) and runScript(name) pass the name as given
//    (e.g. "main.lua"), so a reader drops a trailing ".lua" itself.
// A reader answers nullopt for a script it does not have; it may also throw,
// and the text of what it throws reaches the calling script.
using ScriptReader = std::function<std::optional<ScriptSource>(std::string_view name)>;

// The Lua error text for a script the reader does not have.
std::string missingScriptText(std::string_view name);

// Reads root/<name>.lua, where name is the requested name without one
// trailing ".lua". For tools and tests; games read from their script bundle.
ScriptReader folderScriptReader(std::filesystem::path root);

namespace detail {
// Installs require's script searcher, dofile and loadfile. May raise.
void installScriptFunctions(lua_State* L);
// Reads name through the VM's reader and loads it: pushes the chunk and
// returns 0, or pushes the load error and returns its status. Throws
// LuaError when the reader has no such script.
int loadThroughReader(lua_State* L, std::string_view name);
}  // namespace detail

}  // namespace keel::platform
