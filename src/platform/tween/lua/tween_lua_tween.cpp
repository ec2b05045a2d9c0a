/*
 * Binds the script classes for tweens: a shared base with settings, callbacks, control and
 * queries, then two derived classes, of which the path one adds a look-ahead. The bound functions
 * hold no state; they act on the Tween handle inside the script object. Setters, Pause and Play
 * return that same object for chaining, while Kill and Complete return nothing. The handle is
 * weak, so a script may keep the object after its tween has ended; calls on it then have no
 * effect.
 */
#include "platform/tween/lua/tween_lua_parts.h"

#include "platform/lua/modules/script_transform.h"

namespace keel::platform::tween_lua {

// ---- Tween.Tween -------------------------------------------------------------------

void registerTweenClass(ClassRegistry& registry) {
    using Self = std::shared_ptr<LuaTween>;
    using Callback = LuaFunctionArg<CallbackTag>;
    // The text is worked out at each conversion, so the same object turns from "Tween" to "Tween
    // (dead)" once its tween ends.
    ClassBinder<LuaTween>(registry, "Tween.Tween")
        .toText([](LuaTween& t) { return std::string(t.tween.alive() ? "Tween" : "Tween (dead)"); })
        .method("SetEase", overloads(
                               [](LuaTween& t, Ease ease) -> Self {
                                   // Overshoot and period keep the engine's defaults here; the
                                   // overloads differ in argument count, one to three.
                                   t.tween.setEase(ease);
                                   return t.self();
                               },
                               [](LuaTween& t, Ease ease, double overshoot) -> Self {
                                   t.tween.setEase(ease, overshoot);
                                   return t.self();
                               },
                               [](LuaTween& t, Ease ease, double amplitude, double period) -> Self {
                                   // Amplitude travels in the parameter that setEase calls
                                   // overshoot, so the order ease, amplitude, period must stay as
                                   // it is.
                                   t.tween.setEase(ease, amplitude, period);
                                   return t.self();
                               }))
        .method("SetDelay",
                [](LuaTween& t, double seconds) -> Self {
                    t.tween.setDelay(seconds);
                    return t.self();
                })
        .method("SetLoops", overloads(
                                [](LuaTween& t, int loops) -> Self {
                                    // Without a type the loops restart. A count of 0 plays once
                                    // and a negative one repeats for ever.
                                    t.tween.setLoops(loops);
                                    return t.self();
                                },
                                [](LuaTween& t, int loops, LoopType type) -> Self {
                                    t.tween.setLoops(loops, type);
                                    return t.self();
                                }))
        .method("SetTarget",
                overloads(
                    [](LuaTween& t, Object* target) -> Self {
                        t.tween.setTarget(target);
                        return t.self();
                    },
                    [](LuaTween& t, ScriptTransform& transform) -> Self {
                        // The transform itself is not the target: objectFor supplies the object
                        // behind it, whose address setTarget takes, so lookups by that object find
                        // the tween.
                        t.tween.setTarget(&transform.objectFor("SetTarget", Kind::Method));
                        return t.self();
                    }))
        .method("SetUnscaled",
                [](LuaTween& t, bool unscaled) -> Self {
                    t.tween.setUnscaled(unscaled);
                    return t.self();
                })
        .method("OnStart",
                [](LuaTween& t, Callback fn) -> Self {
                    // The reference is moved out of the by-value argument, which saves a copy; for
                    // nil it is empty.
                    t.tween.onStart(callbackOf(std::move(fn.fn)));
                    return t.self();
                })
        .method("OnUpdate",
                [](LuaTween& t, Callback fn) -> Self {
                    t.tween.onUpdate(callbackOf(std::move(fn.fn)));
                    return t.self();
                })
        .method("OnStepComplete",
                [](LuaTween& t, Callback fn) -> Self {
                    t.tween.onStepComplete(callbackOf(std::move(fn.fn)));
                    return t.self();
                })
        .method("OnComplete",
                [](LuaTween& t, Callback fn) -> Self {
                    t.tween.onComplete(callbackOf(std::move(fn.fn)));
                    return t.self();
                })
        .method("OnKill",
                [](LuaTween& t, Callback fn) -> Self {
                    t.tween.onKill(callbackOf(std::move(fn.fn)));
                    return t.self();
                })
        .method("Kill", overloads([](LuaTween& t) { t.tween.kill(); },
                                  [](LuaTween& t, bool complete) { t.tween.kill(complete); }))
        .method("Complete", [](LuaTween& t) { t.tween.complete(); })
        .method("Pause",
                [](LuaTween& t) -> Self {
                    t.tween.pause();
                    return t.self();
                })
        .method("Play",
                [](LuaTween& t) -> Self {
                    t.tween.play();
                    return t.self();
                })
        .method("IsActive", [](LuaTween& t) { return t.tween.alive(); })
        .method("IsPlaying", [](LuaTween& t) { return t.tween.isPlaying(); })
        .method("HasStarted", [](LuaTween& t) { return t.tween.hasStarted(); })
        .method("Duration", [](LuaTween& t) { return t.tween.duration(); })
        .method("Delay", [](LuaTween& t) { return t.tween.delay(); })
        .method("Loops", [](LuaTween& t) { return t.tween.loops(); })
        .method("Elapsed", [](LuaTween& t) { return t.tween.elapsed(); })
        .method("CompletedLoops", [](LuaTween& t) { return t.tween.completedLoops(); });

    // Adds no methods of its own; it stands between the base and the path class, and each class is
    // bound after the one it names as base.
    ClassBinder<LuaTweener>(registry, "Tween.Tweener").base<LuaTween>();
    ClassBinder<LuaPathTweener>(registry, "Tween.Core.PathTweener")
        .base<LuaTweener>()
        .method("SetLookAhead", [](LuaPathTweener& t, double lookAhead) -> Self {
            // Lua numbers arrive as double while the engine stores a float share; 0.1 looks a
            // tenth of the path ahead.
            t.tween.setLookAhead(static_cast<float>(lookAhead));
            return t.self();
        });
}

}  // namespace keel::platform::tween_lua
