/*
 * Puts the script folder paths together on each call from the current app folders, zbsDir building
 * on luaResDir and that on osDir, and hands the two compile-time switches to the VM settings.
 */
#include "script_host/lua_const.h"

#include "platform/fs/app_folders.h"

namespace keel {

std::string LuaConst::luaDir() {
    return platform::AppFolders::current().data + "/Lua";
}

std::string LuaConst::bindingLuaDir() {
    return platform::AppFolders::current().data + "/Keel/Lua";
}

std::string LuaConst::osDir() {
    return "Android";
}

std::string LuaConst::luaResDir() {
    return platform::AppFolders::current().persistent + "/" + osDir() + "/Lua";
}

// Ends in a slash, unlike the other folders here.
std::string LuaConst::zbsDir() {
    return luaResDir() + "/mobdebug/";
}

platform::LuaVmSettings LuaConst::vmSettings() {
    platform::LuaVmSettings settings;
    settings.openSocketLibrary = openLuaSocket;
    settings.openDebugger = openLuaDebugger;
    return settings;
}

}  // namespace keel
