#pragma once

// The scripts' tween module, and tweens as values of other bindings: a bound
// function may return a Tween (the scripts receive a Tween.Tweener,
// Tween.Core.PathTweener or Tween.Sequence they can chain, or nil for a dead
// handle) or take one (any of those objects). Include this header wherever a
// Tween is bound.

#include "platform/lua/lua_value.h"
#include "platform/tween/tween_engine.h"

namespace keel::platform {

class LuaVm;

// Fills the module table Tween for scripts:
//   Tween.TweenEngine   To, ToText, LocalPath, Sequence, and by target Kill,
//                       Pause, Play, IsTweening; KillAll
//   Tween.Tween         what every tween and sequence answers (SetEase,
//                       SetDelay, SetLoops, SetTarget, SetUnscaled, OnStart,
//                       OnUpdate, OnStepComplete, OnComplete, OnKill, Kill,
//                       Complete, Pause, Play, IsActive, ...), each setting
//                       returning the tween for chaining
//   Tween.Tweener, Tween.Sequence (Append, Join, Insert, ...),
//   Tween.Core.PathTweener (SetLookAhead)
//   Tween.Ease, Tween.LoopType, Tween.PathType, Tween.PathMode,
//   Tween.RotateMode    enumerations (values such as Tween.Ease.OutQuad);
//                       no member takes a rotate mode: there are no
//                       rotation tweens
//   Tween.Callback, Tween.FloatGetter, Tween.FloatSetter, Tween.TextGetter,
//   Tween.TextSetter    turn Lua functions into tween callbacks, getters and
//                       setters; wherever one is expected a plain Lua
//                       function does as well
// Tweens run on the engine of the current World. The tweens that the
// module's functions made for a VM's scripts die (killed without completing)
// when that VM is disposed; until then their Lua functions are called with
// errors logged, and once the VM is gone nothing of it is called.
void registerTweenModule(LuaVm& vm);

namespace detail {
bool isScriptTween(lua_State* L, int index);
Tween scriptTweenAt(lua_State* L, int index, const CallSite& site);
// May raise: only inside a protected job.
void rawPushScriptTween(lua_State* L, const Tween& tween);
}  // namespace detail

template <>
struct LuaValue<Tween> {
    using Stored = Tween;
    static bool is(lua_State* L, int i) { return detail::isScriptTween(L, i); }
    static Tween get(lua_State* L, int i, const CallSite& site) {
        return detail::scriptTweenAt(L, i, site);
    }
    static Tween& pass(Tween& value) { return value; }
    static void rawPush(lua_State* L, const Tween& value) { detail::rawPushScriptTween(L, value); }
    static int push(lua_State* L, const Tween& value) { return detail::pushProtected(L, value); }
};

}  // namespace keel::platform
