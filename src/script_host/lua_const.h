#pragma once

#include <string>

#include "platform/lua/lua_vm.h"

namespace keel {

// The binding layer's path and switch settings. Scripts come from the script
// bundle, so the folders are offered but never searched; what changes the VM
// is the two switches: no socket library, no remote debugger, and so every
// chunk named after the name it was requested by. The folders follow the
// app's folders, which are fixed once the app runs.
struct LuaConst {
    // The game's script folder for reading scripts from disk.
    static std::string luaDir();
    // The binding layer's own script folder for reading scripts from disk.
    static std::string bindingLuaDir();
    // The platform folder name.
    static std::string osDir();
    // The script folder of a resource reader that this system does not create.
    static std::string luaResDir();
    // The scripts of a remote debugger, which is never opened.
    static std::string zbsDir();

    static constexpr bool openLuaSocket = false;
    static constexpr bool openLuaDebugger = false;

    // The switches as the VM takes them.
    static platform::LuaVmSettings vmSettings();
};

}  // namespace keel
