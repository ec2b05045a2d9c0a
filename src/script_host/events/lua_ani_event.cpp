#include "script_host/events/lua_ani_event.h"

#include "platform/lua/lua_value.h"
#include "platform/scene/scene_object.h"
#include "platform/skeleton/skeleton_animation.h"
#include "script_host/events/event_binding.h"

namespace keel {

void LuaAniEvent::Bind(const platform::LuaTableRef& lua) {
    bindHandlers(m_Lua, lua, kHandlerNames);
}

void LuaAniEvent::OnEvent(const std::string& value) {
    m_Lua.callOrLog(0, value);
}
void LuaAniEvent::OnEventInt(int value) {
    m_Lua.callOrLog(0, value);
}
void LuaAniEvent::OnEventFloat(float value) {
    m_Lua.callOrLog(0, value);
}
void LuaAniEvent::OnEventObject(platform::Object* value) {
    m_Lua.callOrLog(0, value);
}

bool LuaAniEvent::receiveAnimationEvent(const platform::AnimationEvent& event) {
    const std::string& name = event.functionName;
    if (name == "OnEvent")
        OnEvent(event.stringParameter);
    else if (name == "OnEventInt")
        OnEventInt(event.intParameter);
    else if (name == "OnEventFloat")
        OnEventFloat(event.floatParameter);
    else if (name == "OnEventObject")
        OnEventObject(event.objectParameter.get());
    else
        return false;
    return true;
}

// Hooked once, on the first frame; a skeleton added later is never heard.
void LuaAniEvent::Start() {
    auto* skeleton = sceneObject().getComponent<platform::SkeletonAnimation>();
    if (!skeleton)
        skeleton = sceneObject().getComponentInChildren<platform::SkeletonAnimation>();
    if (!skeleton)
        return;
    platform::Handle<LuaAniEvent> self(this);
    skeleton->state().Complete.addListener([self](platform::TrackEntry& entry) {
        if (LuaAniEvent* receiver = self.get())
            receiver->OnEvent(entry.animationName());
    });
    hooked_ = true;
}

}  // namespace keel
