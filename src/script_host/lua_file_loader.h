#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/asset_bundle.h"
#include "platform/lua/script_reader.h"
#include "platform/task/task.h"

namespace keel {

// Reads every script of a VM out of the script bundle "core": the script
// "name" is the text asset "assets/lua_ab/<name without .lua>.bytes", and the
// game's scripts under x_common, x_logic, x_net and x_tables are stored
// scrambled with the script key. One loader serves one VM.
class LuaFileLoader {
public:
    // The unscrambling key: a default until the resource start-up hands over
    // the script key.
    static inline std::vector<std::uint8_t> code{0x4B, 0xE1};
    static constexpr std::array<std::string_view, 4> dirs{"x_common", "x_logic", "x_net",
                                                          "x_tables"};

    // The bundle wait: makes "core" resident, preloads it and takes it.
    platform::Task loadBundle();
    bool bundleReady() const { return waited_; }

    // The script's code, unscrambled where its folder says so; nullopt when
    // the bundle holds no such script. Throws when the script bundle is not
    // to be had.
    std::optional<platform::ScriptSource> ReadFile(std::string_view name);
    // A reader for the VM that calls ReadFile on this loader.
    platform::ScriptReader reader();

    // XORs data in place with code, restarting at key byte 0.
    static void change(std::span<std::uint8_t> data);
    // "main.lua" -> "assets/lua_ab/main.bytes".
    static std::string assetNameFor(std::string_view name);
    static bool isScrambled(std::string_view name);

private:
    platform::Handle<platform::AssetBundle> m_lua_ab;
    std::string m_file_prefix;
    bool waited_ = false;
};

}  // namespace keel
