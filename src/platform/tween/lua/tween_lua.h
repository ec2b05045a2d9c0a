#pragma once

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
//   Tween.Ease, Tween.LoopType, Tween.PathType, Tween.PathMode
//                       enumerations (values such as Tween.Ease.OutQuad)
//   Tween.Callback, Tween.FloatGetter, Tween.FloatSetter, Tween.TextGetter,
//   Tween.TextSetter    turn Lua functions into tween callbacks, getters and
//                       setters; wherever one is expected a plain Lua
//                       function does as well
// Tweens run on the engine of the current World. The tweens a VM's scripts
// made die (killed without completing) when that VM is disposed; until then
// their Lua functions are called with errors logged, and once the VM is gone
// nothing of it is called.
void registerTweenModule(LuaVm& vm);

}  // namespace keel::platform
