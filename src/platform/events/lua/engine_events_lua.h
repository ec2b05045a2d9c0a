#pragma once

namespace keel::platform {

class Installer;
class LuaVm;

// The engine events with no argument, a text, a number or a flag:
// Engine.Events.Event, EventString, EventFloat and EventBool.
void registerEngineEvents(LuaVm& vm);
// Adds Engine.Events to the script-facing classes.
void installEventsLua(Installer& installer);

}  // namespace keel::platform
