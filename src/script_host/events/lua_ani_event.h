#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/lua/bound_table.h"
#include "platform/scene/component.h"
#include "platform/skeleton/animation_event.h"

namespace keel {

// Passes to the bound table's "OnEvent" the completions of the skeletal
// animation found on its first frame (on its own scene object or below it)
// and the values of the animation events that call its operations.
class LuaAniEvent : public platform::Component, public platform::AnimationEventReceiver {
public:
    static constexpr std::array<std::string_view, 1> kHandlerNames = {"OnEvent"};

    std::string typeName() const override { return "LuaAniEvent"; }

    void Bind(const platform::LuaTableRef& lua);
    const platform::BoundTable& binding() const { return m_Lua; }

    // The operations that animation events call by name.
    void OnEvent(const std::string& value);
    void OnEventInt(int value);
    void OnEventFloat(float value);
    void OnEventObject(platform::Object* value);

    bool receiveAnimationEvent(const platform::AnimationEvent& event) override;
    // Whether the first frame found a skeletal animation to hear completions of.
    bool hookedCompletions() const { return hooked_; }

protected:
    void Start() override;

private:
    platform::BoundTable m_Lua;
    bool hooked_ = false;
};

}  // namespace keel
