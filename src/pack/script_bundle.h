#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pack/bundle_spec.h"
#include "pack/source_files.h"
#include "storage/res_mgr.h"

namespace keel::pack {

// A Lua script: its path relative to its script folder with "/" separators
// ("x_logic/greeting.lua") and its bytes.
struct ScriptFile {
    std::string path;
    Bytes bytes;
};

// The folders whose scripts are stored scrambled. A script is scrambled when
// its name begins with one of them (a plain prefix test: "x_network/a" is
// scrambled, "common/x_common" is not).
inline constexpr std::array<std::string_view, 4> kScrambledFolders = {"x_common", "x_logic",
                                                                      "x_net", "x_tables"};

// The name the script loader asks for: the path without one ".lua" suffix.
std::string scriptName(std::string_view path);
// "assets/" + ResMgr::lua_ab_path + "/" + name + ".bytes"
std::string scriptAssetName(std::string_view name);
bool isScrambledScript(std::string_view name);
// Byte i of a script becomes byte i XOR key[i mod 8]; applying it twice gives
// the bytes back. bytes may be a piece of the script that starts at byte
// position.
void scrambleScript(std::span<std::uint8_t> bytes, const ResMgr::ScriptKey& key,
                    std::uint64_t position = 0);

// The script bundle ResMgr::lua_ab: the game's scripts (the files of the
// source's lua folder that end in ".lua"), scrambled where their folder says
// so, and the binding layer's prelude scripts, always plain. Throws
// PackFailure for an unsafe name or two scripts of one name (ignoring ASCII
// case), a game script and a prelude script included.
BundleSpec scriptBundle(const std::vector<SourceFile>& scriptFolder,
                        const std::vector<ScriptFile>& preludeScripts,
                        const ResMgr::ScriptKey& key);

}  // namespace keel::pack
