#include "platform/lua/lua_install.h"

#include "platform/lua/base_module.h"
#include "platform/lua/preload_dic.h"
#include "platform/lua/script_install.h"

namespace keel::platform {

void installLua(Installer& installer) {
    installer.script("PreloadDic", onClasses(&registerPreloadDic));
    installer.script("Base", &registerBaseModule);
}

}  // namespace keel::platform
