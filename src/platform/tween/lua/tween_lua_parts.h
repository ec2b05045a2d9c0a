#pragma once

// The parts of the scripts' tween module, shared by its registration files.

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_enum.h"
#include "platform/tween/lua/tween_lua.h"
#include "platform/tween/tween_engine.h"

namespace keel::platform {

// ---- Lua functions as callbacks, getters and setters --------------------------

// What Tween.Callback(fn) and its siblings give: a Lua function marked for one use.
template <class Tag>
struct LuaFunctionBox {
    LuaFunctionRef fn;
};

struct CallbackTag {
    static constexpr const char* kName = "Callback";
    static constexpr bool kNilClears = true;
};
struct FloatGetterTag {
    static constexpr const char* kName = "FloatGetter";
    static constexpr bool kNilClears = false;
};
struct FloatSetterTag {
    static constexpr const char* kName = "FloatSetter";
    static constexpr bool kNilClears = false;
};
struct TextGetterTag {
    static constexpr const char* kName = "TextGetter";
    static constexpr bool kNilClears = false;
};
struct TextSetterTag {
    static constexpr const char* kName = "TextSetter";
    static constexpr bool kNilClears = false;
};

// A parameter that takes a Lua function or its box (and nil where that clears).
template <class Tag>
struct LuaFunctionArg {
    LuaFunctionRef fn;
};

template <class Tag>
struct LuaValue<LuaFunctionArg<Tag>> {
    using Stored = LuaFunctionArg<Tag>;
    using Box = LuaFunctionBox<Tag>;
    static bool is(lua_State* L, int i) {
        return lua_type(L, i) == LUA_TFUNCTION || (Tag::kNilClears && lua_isnoneornil(L, i)) ||
               isInstance<Box>(L, i);
    }
    static Stored get(lua_State* L, int i, const CallSite& site) {
        if (lua_type(L, i) == LUA_TFUNCTION)
            return {LuaFunctionRef::fromStack(L, i)};
        if (Tag::kNilClears && lua_isnoneornil(L, i))
            return {};
        if (isInstance<Box>(L, i))
            return {ValueOf<Box>::get(L, i, site)->fn};
        site.badArgument(L, i, std::string("function or Tween.") + Tag::kName);
    }
    static Stored& pass(Stored& value) { return value; }
};

// ---- enumerations ------------------------------------------------------------------

template <>
struct Enumeration<Ease> {
    static constexpr const char* kPath = "Tween.Ease";
    static constexpr int kCount = kEaseCount;
    static const char* name(Ease ease) { return easeName(ease); }
};

namespace tween_lua {
inline constexpr std::array kLoopTypeNames{"Restart", "Yoyo", "Incremental"};
inline constexpr std::array kPathTypeNames{"Linear", "CatmullRom"};
inline constexpr std::array kPathModeNames{"Ignore", "Full3D", "TopDown2D", "Sidescroller2D"};
}  // namespace tween_lua

template <>
struct Enumeration<LoopType>
    : ListedEnumeration<LoopType, static_cast<int>(LoopType::Incremental) + 1,
                        tween_lua::kLoopTypeNames> {
    static constexpr const char* kPath = "Tween.LoopType";
};

template <>
struct Enumeration<PathType>
    : ListedEnumeration<PathType, static_cast<int>(PathType::CatmullRom) + 1,
                        tween_lua::kPathTypeNames> {
    static constexpr const char* kPath = "Tween.PathType";
};

template <>
struct Enumeration<PathMode>
    : ListedEnumeration<PathMode, static_cast<int>(PathMode::Sidescroller2D) + 1,
                        tween_lua::kPathModeNames> {
    static constexpr const char* kPath = "Tween.PathMode";
};

namespace tween_lua {

using Kind = CallSite::Kind;

// ---- the tweens a VM made ---------------------------------------------------------

// Lives as long as the VM's class registry (the module's functions hold it):
// when the VM is disposed, the tweens its scripts made die with it.
class VmTweens {
public:
    VmTweens() = default;
    VmTweens(const VmTweens&) = delete;
    VmTweens& operator=(const VmTweens&) = delete;
    ~VmTweens() {
        for (Tween& tween : made_)
            tween.kill();
    }

    Tween keep(Tween tween) {
        if (made_.size() >= pruneAt_) {
            std::erase_if(made_, [](const Tween& t) { return !t.alive(); });
            pruneAt_ = std::max<std::size_t>(64, made_.size() * 2);
        }
        made_.push_back(tween);
        return tween;
    }

private:
    std::vector<Tween> made_;
    std::size_t pruneAt_ = 64;
};

// ---- script-side tween objects ----------------------------------------------------

class LuaTween : public std::enable_shared_from_this<LuaTween> {
public:
    explicit LuaTween(Tween tween) : tween(std::move(tween)) {}
    virtual ~LuaTween() = default;

    std::shared_ptr<LuaTween> self() { return shared_from_this(); }

    Tween tween;
};

class LuaTweener : public LuaTween {
public:
    using LuaTween::LuaTween;
};

class LuaPathTweener : public LuaTweener {
public:
    using LuaTweener::LuaTweener;
};

class LuaSequence : public LuaTween {
public:
    using LuaTween::LuaTween;
};

TweenCallback callbackOf(LuaFunctionRef fn);
TweenEngine::FloatSetter floatSetterOf(LuaFunctionRef fn);
TweenEngine::TextSetter textSetterOf(LuaFunctionRef fn);
// A getter whose Lua function fails or gives no number (text) logs that and
// gives 0 (an empty text).
TweenEngine::FloatGetter floatGetterOf(LuaFunctionRef fn);
TweenEngine::TextGetter textGetterOf(LuaFunctionRef fn);
// The engine of the current World; throws LuaError when none runs.
TweenEngine& engine();

// Tween.Tween, Tween.Tweener and Tween.Core.PathTweener.
void registerTweenClass(ClassRegistry& registry);
// Tween.Sequence.
void registerSequenceClass(ClassRegistry& registry);
// Tween.TweenEngine; made keeps the tweens its functions make.
void registerEngineClass(ClassRegistry& registry, const std::shared_ptr<VmTweens>& made);

}  // namespace tween_lua
}  // namespace keel::platform
