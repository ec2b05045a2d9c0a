#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/fx/animator.h"
#include "platform/fx/particle_system.h"
#include "platform/lua/lua_ref.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace keel {

// Ends its effect by itself and tells the scripts once the effect is gone.
// With a positive m_time the effect lives that long (scaled seconds);
// otherwise it ends when its animator's layer 0 is past CheckAniPercent of
// its state, or, without an animator, once every particle system of its
// object and active descendants has stopped (none at all: on the first
// frame). The animator and the particle systems are looked up on the first
// frame that needs them and kept from then on; a particle system that has
// gone counts as stopped. m_autoDestroy false leaves the ending to others.
class MyEffect : public platform::Component {
public:
    // The end threshold on the animator's normalized time, shared by every MyEffect.
    static float CheckAniPercent;
    static constexpr float kDefaultAniPercent = 0.95f;

    std::string typeName() const override { return "MyEffect"; }

    static void SetAniPercent(float percent) { CheckAniPercent = percent; }
    void SetTime(float seconds);
    // Shows only when called before the first frame, which applies it.
    void SetScale(const platform::Vec3& scale) { m_scale = scale; }
    void SetCallback(platform::LuaFunctionRef callback) { _cb = std::move(callback); }
    void MyDestroy();

    bool m_autoDestroy = true;
    float m_time = -1;
    platform::Vec3 m_scale{100, 100, 100};
    std::vector<platform::Handle<platform::ParticleSystem>> _pses;
    platform::Handle<platform::Animator> _ani;
    platform::LuaFunctionRef _cb;
    float m_dt = 0;

    // "m_autoDestroy" (boolean), "m_time" (number), "m_scale" ([x, y, z]).
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void lookUpWatched();
    bool allParticleSystemsStopped() const;

    bool lookedUp_ = false;
};

}  // namespace keel
