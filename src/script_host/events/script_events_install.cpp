#include "script_host/events/script_events_install.h"

#include "platform/lua/script_install.h"
#include "script_host/events/events_lua.h"

namespace keel {

void installScriptEvents(platform::Installer& installer) {
    installer.components(
        [](platform::ComponentRegistry& registry) { registerEventComponentTypes(registry); });
    installer.script("DebugLog", platform::onClasses(&registerDebugLog));
    installer.script("Profiler", platform::onClasses(&registerProfiler));
    installer.script("LuaBehaviour", platform::onClasses(&registerLuaBehaviour));
    installer.script("LuaRender", platform::onClasses(&registerLuaRender));
    installer.script("LuaEventTrigger", platform::onClasses(&registerLuaEventTrigger));
    installer.script("LuaAniEvent", platform::onClasses(&registerLuaAniEvent));
    installer.script("declared types", &registerDeclaredTypes);
}

}  // namespace keel
