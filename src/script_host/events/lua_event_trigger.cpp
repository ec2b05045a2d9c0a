#include "script_host/events/lua_event_trigger.h"

#include "platform/lua/lua_value.h"
#include "script_host/events/event_binding.h"

namespace keel {

void LuaEventTrigger::Bind(const platform::LuaTableRef& lua) {
    bindHandlers(m_Lua, lua, kHandlerNames);
}

void LuaEventTrigger::deliver(Handler handler, platform::BaseEventData* eventData) {
    m_Lua.callOrLog(handler, eventData);
}

void LuaEventTrigger::raise(Handler handler, platform::BaseEventData* eventData) {
    m_Lua.callOrThrow(handler, eventData);
}

void LuaEventTrigger::OnPointerEnter(platform::PointerEventData* eventData) {
    deliver(kOnPointerEnter, eventData);
}
void LuaEventTrigger::OnPointerExit(platform::PointerEventData* eventData) {
    deliver(kOnPointerExit, eventData);
}
void LuaEventTrigger::OnPointerDown(platform::PointerEventData* eventData) {
    deliver(kOnPointerDown, eventData);
}
void LuaEventTrigger::OnPointerUp(platform::PointerEventData* eventData) {
    deliver(kOnPointerUp, eventData);
}
void LuaEventTrigger::OnPointerClick(platform::PointerEventData* eventData) {
    deliver(kOnPointerClick, eventData);
}
void LuaEventTrigger::OnBeginDrag(platform::PointerEventData* eventData) {
    deliver(kOnBeginDrag, eventData);
}
void LuaEventTrigger::OnDrag(platform::PointerEventData* eventData) {
    deliver(kOnDrag, eventData);
}
void LuaEventTrigger::OnEndDrag(platform::PointerEventData* eventData) {
    deliver(kOnEndDrag, eventData);
}
void LuaEventTrigger::OnDrop(platform::PointerEventData* eventData) {
    deliver(kOnDrop, eventData);
}
void LuaEventTrigger::OnUpdateSelected(platform::BaseEventData* eventData) {
    deliver(kOnUpdateSelected, eventData);
}
void LuaEventTrigger::OnSelect(platform::BaseEventData* eventData) {
    deliver(kOnSelect, eventData);
}

}  // namespace keel
