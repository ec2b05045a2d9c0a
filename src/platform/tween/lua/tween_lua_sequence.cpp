/*
 * Gives scripts the building methods of a sequence, as a thin layer over the engine's Tween
 * handle. A call takes its tween, time or Lua function, passes it to the handle held by the
 * LuaSequence, and returns that same object so that calls can be chained. Scheduling and the
 * checks on what may be added stay in Tween, so nothing is kept here between calls.
 */
#include "platform/tween/lua/tween_lua_parts.h"

namespace keel::platform::tween_lua {

void registerSequenceClass(ClassRegistry& registry) {
    using Self = std::shared_ptr<LuaTween>;
    using Callback = LuaFunctionArg<CallbackTag>;
    ClassBinder<LuaSequence>(registry, "Tween.Sequence")
        .base<LuaTween>()
        .method("Append",
                [](LuaSequence& s, LuaTween& t) -> Self {
                    s.tween.append(t.tween);
                    // self() shares ownership with the pointer that already holds the object, so a
                    // chained call works on the same sequence and not on a copy.
                    return s.self();
                })
        .method("Join",
                [](LuaSequence& s, LuaTween& t) -> Self {
                    s.tween.join(t.tween);
                    return s.self();
                })
        .method("Insert",
                [](LuaSequence& s, double at, LuaTween& t) -> Self {
                    s.tween.insert(at, t.tween);
                    return s.self();
                })
        .method("Prepend",
                [](LuaSequence& s, LuaTween& t) -> Self {
                    s.tween.prepend(t.tween);
                    return s.self();
                })
        .method("AppendInterval",
                [](LuaSequence& s, double seconds) -> Self {
                    s.tween.appendInterval(seconds);
                    return s.self();
                })
        .method("PrependInterval",
                [](LuaSequence& s, double seconds) -> Self {
                    s.tween.prependInterval(seconds);
                    return s.self();
                })
        .method("AppendCallback",
                [](LuaSequence& s, Callback fn) -> Self {
                    // nil or a missing argument passes CallbackTag's check and reaches callbackOf
                    // as an empty reference.
                    s.tween.appendCallback(callbackOf(std::move(fn.fn)));
                    return s.self();
                })
        .method("InsertCallback",
                [](LuaSequence& s, double at, Callback fn) -> Self {
                    s.tween.insertCallback(at, callbackOf(std::move(fn.fn)));
                    return s.self();
                })
        .method("PrependCallback", [](LuaSequence& s, Callback fn) -> Self {
            s.tween.prependCallback(callbackOf(std::move(fn.fn)));
            return s.self();
        });
}

}  // namespace keel::platform::tween_lua
