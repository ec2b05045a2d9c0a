/*
 * Registers the start-up components, Launch and GameMgr, with the fields a scene may set on them,
 * and adds GameMgr's Lua binding.
 */
#include "startup/startup_install.h"

#include "platform/lua/script_install.h"
#include "platform/scene/component_registry.h"
#include "startup/game_mgr.h"
#include "startup/game_mgr_lua.h"
#include "startup/launch.h"

namespace keel {

void installStartup(platform::Installer& installer) {
    installer.components([](platform::ComponentRegistry& registry) {
        registry.add<Launch>("Launch", Launch::sceneFields());
        registry.add<GameMgr>("GameMgr", GameMgr::sceneFields());
    });
    // Launch has no script class here.
    installer.script("GameMgr", platform::onClasses(&registerGameMgr));
}

}  // namespace keel
