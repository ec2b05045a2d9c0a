#include "platform/lua/engine/engine_module.h"

#include "platform/fx/lua/fx_lua.h"
#include "platform/lua/lua_protect.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/modules/engine_module_parts.h"
#include "platform/lua/modules/engine_ui.h"
#include "platform/scene/world.h"

namespace keel::platform {

World& currentWorld() {
    World* world = World::current();
    if (!world)
        throw LuaError("no world is running");
    return *world;
}

void registerEngineModule(LuaVm& vm) {
    ClassRegistry& registry = vm.classes();
    registerEngineScene(registry);
    registerEngineRuntime(registry);
    registerEngineDevice(registry);
    registerEngineInput(registry);
    registerEngineAssets(registry);
    registerFxModule(registry);
    registerEngineLight(registry);
    registerEngineUi(registry);
}

}  // namespace keel::platform
