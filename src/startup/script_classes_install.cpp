#include "startup/script_classes_install.h"

#include <string>

#include "bundles/bundles_lua.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/modules/engine_module.h"
#include "platform/lua/preload_dic.h"
#include "script_host/events/events_lua.h"
#include "script_host/lua_utils_lua.h"
#include "script_host/script_classes.h"
#include "sdk_bridge/sdk_bridge_lua.h"
#include "startup/game_mgr_lua.h"

namespace keel {
namespace {

using RegisterClasses = void (*)(platform::ClassRegistry&);

void add(int place, std::string name, RegisterClasses fn) {
    ScriptClasses::shared().add(place, std::move(name),
                                [fn](platform::LuaVm& vm) { fn(vm.classes()); });
}

}  // namespace

// Adding under the same place and name replaces, so a second call changes nothing.
void installScriptClasses() {
    using namespace script_place;
    add(kDebugLog, "DebugLog", &registerDebugLog);
    add(kProfiler, "Profiler", &registerProfiler);
    add(kLuaBehaviour, "LuaBehaviour", &registerLuaBehaviour);
    add(kLuaRender, "LuaRender", &registerLuaRender);
    add(kLuaEventTrigger, "LuaEventTrigger", &registerLuaEventTrigger);
    add(kLuaAniEvent, "LuaAniEvent", &registerLuaAniEvent);
    add(kLuaUtils, "LuaUtils", &registerLuaUtils);
    add(kLuaBuffer, "LuaBuffer", &registerLuaBuffer);
    add(kLuaSdk, "LuaSdk", &registerLuaSdk);
    add(kSdkConnector, "SdkConnector", &registerSdkConnector);
    add(kGameMgr, "GameMgr", &registerGameMgr);
    add(kABLoadOperation, "ABLoadOperation", &registerABLoadOperation);
    add(kABLoadSceneOperation, "ABLoadSceneOperation", &registerABLoadSceneOperation);
    add(kABLoadAssetOperation, "ABLoadAssetOperation", &registerABLoadAssetOperation);
    add(kABManager, "ABManager", &registerABManager);
    add(kPreloadDic, "PreloadDic", &platform::registerPreloadDic);
    add(kABRef, "ABRef", &registerABRef);
    ScriptClasses& classes = ScriptClasses::shared();
    classes.add(kPlatformModules, "Engine", &platform::registerEngineModule);
    classes.add(kEngineRender, "Engine.Render", &registerEngineRender);
    classes.add(kEnginePhysics, "Engine.Physics", &registerEnginePhysics);
    classes.add(kEngineEvents, "Engine.Events", &registerEngineEvents);
    classes.add(kSkeletonModule, "Skeleton", &registerSkeletonModule);
    classes.add(kBaseModule, "Base", &registerBaseModule);
    classes.add(kDeclaredTypes, "declared types", &registerDeclaredTypes);
}

}  // namespace keel
