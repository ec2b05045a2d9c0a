#include "platform/lua/engine/lua_modules_install.h"

#include "platform/lua/engine/engine_module.h"
#include "platform/scene/installer.h"

namespace keel::platform {

void installLuaModules(Installer& installer) {
    installer.script("Engine", &registerEngineModule);
}

}  // namespace keel::platform
