/*
 * Hands the installer one script module, Engine, as a name paired with its registration function.
 */
#include "platform/lua/modules/lua_modules_install.h"

#include "platform/lua/modules/engine_module.h"
#include "platform/scene/installer.h"

namespace keel::platform {

void installLuaModules(Installer& installer) {
    installer.script("Engine", &registerEngineModule);
}

}  // namespace keel::platform
