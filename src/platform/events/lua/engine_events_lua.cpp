/*
 * Exposes EngineEvent to scripts as four classes, one per argument list. installEventsLua passes
 * registerEngineEvents to the installer, and that function runs the registerEvent template once
 * per class, so all four share the same script methods.
 */
#include "platform/events/lua/engine_events_lua.h"

#include <string>

#include "platform/events/engine_event.h"
#include "platform/lua/function_key.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/scene/installer.h"

namespace keel::platform {
namespace {

template <class... A>
void registerEvent(ClassRegistry& registry, const char* path) {
    using Event = EngineEvent<A...>;
    ClassBinder<Event>(registry, path)
        .constructor(construct<Event>())
        .method("AddListener",
                [](Event& event, LuaAny fn) {
                    // Two std::function objects cannot be compared, so this key lets
                    // RemoveListener find the registration. A function added twice has two entries
                    // and takes two removals.
                    const void* key = functionKey(fn, "AddListener");
                    LuaFunctionRef listener = LuaFunctionRef::fromStack(fn.L, fn.index);
                    // The closure holds its own copy of the reference, since it runs after this
                    // call returns.
                    event.addListener([listener](const A&... args) { listener.callOrLog(args...); },
                                      key);
                })
        .method("RemoveListener",
                [](Event& event, LuaAny fn) {
                    // The result is ignored: removing a function that was never added changes
                    // nothing.
                    event.removeListenerByKey(functionKey(fn, "RemoveListener"));
                })
        .method("RemoveAllListeners", [](Event& event) { event.removeAllListeners(); })
        .method("Invoke", [](Event& event, A... args) { event.invoke(args...); })
        .readOnly("listenerCount",
                  [](Event& event) { return static_cast<double>(event.listenerCount()); });
}

}  // namespace

void registerEngineEvents(LuaVm& vm) {
    registerEvent<>(vm.classes(), "Engine.Events.Event");
    registerEvent<std::string>(vm.classes(), "Engine.Events.EventString");
    registerEvent<float>(vm.classes(), "Engine.Events.EventFloat");
    registerEvent<bool>(vm.classes(), "Engine.Events.EventBool");
}

void installEventsLua(Installer& installer) {
    installer.script("Engine.Events", &registerEngineEvents);
}

}  // namespace keel::platform
