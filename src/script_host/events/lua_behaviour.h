#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/lua/bound_table.h"
#include "platform/physics/physics.h"
#include "platform/scene/component.h"

namespace keel {

// Passes its scene object's lifecycle, per-frame, application and contact
// events to the functions of a bound Lua table. Handler errors are logged and
// the frame goes on.
class LuaBehaviour : public platform::Component,
                     public platform::CollisionEnterReceiver,
                     public platform::TriggerEnterReceiver {
public:
    enum Handler : std::size_t {
        kStart,
        kUpdate,
        kLateUpdate,
        kFixedUpdate,
        kOnDestroy,
        kOnEnable,
        kOnDisable,
        kOnApplicationPause,
        kOnApplicationQuit,
        kOnCollisionEnter,
        kOnTriggerEnter,
    };
    static constexpr std::array<std::string_view, 11> kHandlerNames = {
        "Start",         "Update",    "LateUpdate",         "FixedUpdate",       "OnDestroy",
        "OnEnable",      "OnDisable", "OnApplicationPause", "OnApplicationQuit", "OnCollisionEnter",
        "OnTriggerEnter"};

    std::string typeName() const override { return "LuaBehaviour"; }

    void Bind(const platform::LuaTableRef& lua);
    const platform::BoundTable& binding() const { return m_Lua; }

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnCollisionEnter(platform::Collision& collision) override;
    void OnTriggerEnter(platform::Collider& other) override;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::BoundTable m_Lua;
};

}  // namespace keel
