#include "script_host/script_host_install.h"

#include "platform/lua/script_install.h"
#include "script_host/lua_utils_lua.h"

namespace keel {

void installScriptHost(platform::Installer& installer) {
    installer.script("LuaUtils", platform::onClasses(&registerLuaUtils));
    installer.script("LuaBuffer", platform::onClasses(&registerLuaBuffer));
}

}  // namespace keel
