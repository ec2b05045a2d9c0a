#include "script_host/events/lua_behaviour.h"

#include "platform/lua/lua_value.h"
#include "script_host/events/event_binding.h"

namespace keel {

void LuaBehaviour::Bind(const platform::LuaTableRef& lua) {
    bindHandlers(m_Lua, lua, kHandlerNames);
}

void LuaBehaviour::Start() {
    m_Lua.callOrLog(kStart);
}
void LuaBehaviour::Update() {
    m_Lua.callOrLog(kUpdate);
}
void LuaBehaviour::LateUpdate() {
    m_Lua.callOrLog(kLateUpdate);
}
void LuaBehaviour::FixedUpdate() {
    m_Lua.callOrLog(kFixedUpdate);
}
void LuaBehaviour::OnDestroy() {
    m_Lua.callOrLog(kOnDestroy);
}
void LuaBehaviour::OnEnable() {
    m_Lua.callOrLog(kOnEnable);
}
void LuaBehaviour::OnDisable() {
    m_Lua.callOrLog(kOnDisable);
}
void LuaBehaviour::OnApplicationPause(bool paused) {
    m_Lua.callOrLog(kOnApplicationPause, paused);
}
void LuaBehaviour::OnApplicationQuit() {
    m_Lua.callOrLog(kOnApplicationQuit);
}
void LuaBehaviour::OnCollisionEnter(platform::Collision& collision) {
    m_Lua.callOrLog(kOnCollisionEnter, collision);
}
void LuaBehaviour::OnTriggerEnter(platform::Collider& other) {
    m_Lua.callOrLog(kOnTriggerEnter, other);
}

}  // namespace keel
