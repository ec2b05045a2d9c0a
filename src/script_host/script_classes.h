#pragma once

#include <functional>
#include <string>
#include <vector>

namespace keel::platform {
class LuaVm;
}

namespace keel {

// The script-facing classes in their fixed global order. Each subsystem adds
// the registration of its own classes under its place in that order; every new
// VM registers all of them again, in order.
class ScriptClasses {
public:
    using Register = std::function<void(platform::LuaVm&)>;

    static ScriptClasses& shared();

    // place: the class's position in the global order (lower first); a second
    // registration under the same place and name replaces the first.
    void add(int place, std::string name, Register fn);
    void registerAll(platform::LuaVm& vm) const;
    std::vector<std::string> names() const;

private:
    struct Entry {
        int place;
        std::string name;
        Register fn;
    };
    std::vector<Entry> entries_;
};

// Places in the global order.
namespace script_place {
inline constexpr int kDebugLog = 1, kProfiler = 2, kLuaBehaviour = 3, kLuaRender = 4,
                     kLuaEventTrigger = 5, kLuaAniEvent = 6, kLuaUtils = 7, kLuaBuffer = 8,
                     kLuaSdk = 9, kSdkConnector = 10, kNetCrypto = 11, kNetHead = 12,
                     kNetTCPClient = 13, kLuaNet = 14, kUWPInput = 15, kGameMgr = 16,
                     kABLoadOperation = 17, kABLoadSceneOperation = 18, kABLoadAssetOperation = 19,
                     kABManager = 20, kPreloadDic = 27, kUISound = 28, kSoundManager = 29,
                     kUIBinding = 30, kABRef = 31, kMyEffect = 32, kxxAds = 33, kMyMoveEffect = 50,
                     kMyMultiEffect = 51, kMyBloodEffect = 52, kMyMoveTarget = 53,
                     kSkeletonHelper = 54, kVeskRichText = 55;
inline constexpr int kUIButtonScale2 = 21, kUIPositionScale = 22, kUISizeScale = 23,
                     kUIButtonScale = 24, kUIBgScale = 25, kUIBgScale2 = 26;
// The platform's module tables come after every global class: the tween
// module, the Engine module and its sub-modules, the skeletal-animation
// module, the base-library module; then the types declared for registration
// on first use.
inline constexpr int kPlatformModules = 100, kEngineRender = 101, kEnginePhysics = 102,
                     kEngineEvents = 103, kSkeletonModule = 110, kBaseModule = 120,
                     kDeclaredTypes = 190;
// The tween module comes first among them, added ahead of the Engine module.
inline constexpr int kTweenModule = kPlatformModules;
}  // namespace script_place

}  // namespace keel
