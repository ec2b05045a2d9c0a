/*
 * Watches one effect and destroys its scene object when its time, animator or particle systems say
 * it is over. Start applies the scale, Update picks a single way of ending per frame, and
 * OnDestroy runs the script callback, whoever caused the destruction.
 */
#include "effects/my_effect.h"

#include "platform/lua/lua_value.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel {

float MyEffect::CheckAniPercent = MyEffect::kDefaultAniPercent;

void MyEffect::SetTime(float seconds) {
    m_time = seconds;
    // A time of 0 or less also turns this on, and the effect then ends by what it watches. m_dt is
    // not reset: after 2 seconds counted, SetTime(3) leaves about 1.
    m_autoDestroy = true;
}

void MyEffect::MyDestroy() {
    world().destroy(sceneObject());
}

void MyEffect::Start() {
    if (m_autoDestroy && m_time < 0)
        lookUpWatched();
    sceneObject().transform().localScale = m_scale;
}

void MyEffect::Update() {
    if (!m_autoDestroy)
        return;
    if (m_time > 0) {
        m_dt += static_cast<float>(world().clock().deltaTime);
        // With m_time 1 and frames of 0.4 the sum runs 0.4, 0.8, 1.2, so the third frame ends it.
        if (m_dt >= m_time)
            MyDestroy();
        return;
    }
    // A time of 0 on the first frame, or a time set after it, skipped the
    // lookups there: they are made now.
    if (!lookedUp_)
        lookUpWatched();
    if (_ani) {
        if (_ani->currentState(0).normalizedTime > CheckAniPercent)
            MyDestroy();
        return;
    }
    if (allParticleSystemsStopped())
        MyDestroy();
}

void MyEffect::OnDestroy() {
    if (_cb.alive())
        _cb.callOrLog();
}

void MyEffect::lookUpWatched() {
    lookedUp_ = true;
    _ani = sceneObject().getComponent<platform::Animator>();
    // With an animator the particle systems are never collected; should it go later, the empty
    // list counts as stopped and ends the effect.
    if (_ani)
        return;
    for (platform::ParticleSystem* system :
         sceneObject().getComponentsInChildren<platform::ParticleSystem>())
        _pses.emplace_back(system);
}

bool MyEffect::allParticleSystemsStopped() const {
    for (const auto& system : _pses) {
        if (system && !system->isStopped())
            return false;
    }
    return true;
}

std::map<std::string, platform::ComponentRegistry::FieldSetter> MyEffect::sceneFields() {
    using platform::ComponentRegistry;
    using platform::Json;
    return {
        {"m_autoDestroy", ComponentRegistry::field<MyEffect>([](MyEffect& e, const Json& v) {
             e.m_autoDestroy = platform::boolField(v);
         })},
        {"m_time", ComponentRegistry::field<MyEffect>(
                       [](MyEffect& e, const Json& v) { e.m_time = platform::floatField(v); })},
        {"m_scale", ComponentRegistry::field<MyEffect>(
                        [](MyEffect& e, const Json& v) { e.m_scale = platform::vec3Field(v); })},
    };
}

}  // namespace keel
