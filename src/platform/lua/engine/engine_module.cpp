#include "platform/lua/engine/engine_module.h"

#include "platform/bundle/lua/engine_assets.h"
#include "platform/device/lua/engine_device.h"
#include "platform/fx/lua/fx_lua.h"
#include "platform/lua/lua_vm.h"
#include "platform/render/lua/render_lua.h"
#include "platform/scene/lua/engine_scene.h"
#include "platform/ui/lua/engine_input.h"
#include "platform/ui/lua/engine_ui.h"

namespace keel::platform {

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
