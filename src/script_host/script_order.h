#pragma once

#include <array>
#include <string_view>

namespace keel {

// The order in which every new VM registers the script-facing classes: the
// binding layer's debug log and profiler first, then the framework's globals,
// then the platform's module tables (the tween module, the Engine module and
// its sub-modules, the skeletal-animation module, the base-library module),
// and last the types declared for registration on first use.
inline constexpr std::array<std::string_view, 47> kScriptClassOrder = {
    "DebugLog",
    "Profiler",
    "LuaBehaviour",
    "LuaRender",
    "LuaEventTrigger",
    "LuaAniEvent",
    "LuaUtils",
    "LuaBuffer",
    "LuaSdk",
    "SdkConnector",
    "NetCrypto",
    "NetHead",
    "NetTCPClient",
    "LuaNet",
    "UWPInput",
    "GameMgr",
    "ABLoadOperation",
    "ABLoadSceneOperation",
    "ABLoadAssetOperation",
    "ABManager",
    "UIButtonScale2",
    "UIPositionScale",
    "UISizeScale",
    "UIButtonScale",
    "UIBgScale",
    "UIBgScale2",
    "PreloadDic",
    "UISound",
    "SoundManager",
    "UIBinding",
    "ABRef",
    "MyEffect",
    "xxAds",
    "MyMoveEffect",
    "MyMultiEffect",
    "MyBloodEffect",
    "MyMoveTarget",
    "SkeletonHelper",
    "VeskRichText",
    "Tween",
    "Engine",
    "Engine.Render",
    "Engine.Physics",
    "Engine.Events",
    "Skeleton",
    "Base",
    "declared types",
};

}  // namespace keel
