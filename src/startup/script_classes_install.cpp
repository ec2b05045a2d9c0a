#include "startup/script_classes_install.h"

#include <string>

#include "bundles/bundles_lua.h"
#include "effects/effects_lua.h"
#include "net/net_lua.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/modules/engine_module.h"
#include "platform/lua/preload_dic.h"
#include "platform/tween/lua/tween_lua.h"
#include "rich_text/rich_text_lua.h"
#include "script_host/events/events_lua.h"
#include "script_host/lua_utils_lua.h"
#include "script_host/script_classes.h"
#include "sdk_bridge/sdk_bridge_lua.h"
#include "sound/sound_lua.h"
#include "startup/game_mgr_lua.h"
#include "ui_adapt/ui_adapt_lua.h"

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
    add(kNetCrypto, "NetCrypto", &registerNetCrypto);
    add(kNetHead, "NetHead", &registerNetHead);
    add(kNetTCPClient, "NetTCPClient", &registerNetTCPClient);
    add(kLuaNet, "LuaNet", &registerLuaNet);
    add(kUWPInput, "UWPInput", &registerUWPInput);
    add(kGameMgr, "GameMgr", &registerGameMgr);
    add(kABLoadOperation, "ABLoadOperation", &registerABLoadOperation);
    add(kABLoadSceneOperation, "ABLoadSceneOperation", &registerABLoadSceneOperation);
    add(kABLoadAssetOperation, "ABLoadAssetOperation", &registerABLoadAssetOperation);
    add(kABManager, "ABManager", &registerABManager);
    add(kUIButtonScale2, "UIButtonScale2", &registerUIButtonScale2);
    add(kUIPositionScale, "UIPositionScale", &registerUIPositionScale);
    add(kUISizeScale, "UISizeScale", &registerUISizeScale);
    add(kUIButtonScale, "UIButtonScale", &registerUIButtonScale);
    add(kUIBgScale, "UIBgScale", &registerUIBgScale);
    add(kUIBgScale2, "UIBgScale2", &registerUIBgScale2);
    add(kPreloadDic, "PreloadDic", &platform::registerPreloadDic);
    add(kUIBinding, "UIBinding", &registerUIBinding);
    add(kUISound, "UISound", &registerUISound);
    add(kSoundManager, "SoundManager", &registerSoundManager);
    add(kABRef, "ABRef", &registerABRef);
    add(kxxAds, "xxAds", &registerXxAds);
    add(kMyEffect, "MyEffect", &registerMyEffect);
    add(kMyMoveEffect, "MyMoveEffect", &registerMyMoveEffect);
    add(kMyMultiEffect, "MyMultiEffect", &registerMyMultiEffect);
    add(kMyBloodEffect, "MyBloodEffect", &registerMyBloodEffect);
    add(kMyMoveTarget, "MyMoveTarget", &registerMyMoveTarget);
    add(kSkeletonHelper, "SkeletonHelper", &registerSkeletonHelper);
    add(kVeskRichText, "VeskRichText", &registerVeskRichText);
    ScriptClasses& classes = ScriptClasses::shared();
    classes.add(kTweenModule, "Tween", &platform::registerTweenModule);
    classes.add(kPlatformModules, "Engine", &platform::registerEngineModule);
    classes.add(kEngineRender, "Engine.Render", &registerEngineRender);
    classes.add(kEnginePhysics, "Engine.Physics", &registerEnginePhysics);
    classes.add(kEngineEvents, "Engine.Events", &registerEngineEvents);
    classes.add(kSkeletonModule, "Skeleton", &registerSkeletonModule);
    classes.add(kBaseModule, "Base", &registerBaseModule);
    classes.add(kDeclaredTypes, "declared types", &registerDeclaredTypes);
}

}  // namespace keel
