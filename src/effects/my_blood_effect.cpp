/*
 * Turns a list of particle renderers and stretches their length scale from 0 with tweens. Scene
 * data first leaves object paths, Awake resolves them into m_psr, and Start builds one tween per
 * live renderer from m_size and m_t as they are at that moment. Launch works on m_psr directly, so
 * it has renderers to turn only once the list is filled.
 */
#include "effects/my_blood_effect.h"

#include "effects/effect_fields.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/scene/world_pose.h"

namespace keel {

void MyBloodEffect::Launch(const platform::Vec3& rotation) {
    for (const auto& renderer : m_psr) {
        if (platform::ParticleRenderer* r = renderer.get())
            platform::setLocalEulerAngles(r->sceneObject(), rotation);
    }
}

void MyBloodEffect::Launch(const platform::Vec3& rotation, float size) {
    Launch(rotation);
    m_size = size;
}

void MyBloodEffect::Awake() {
    // Without scene paths, a list already put into m_psr stays as it is.
    if (rendererPaths_.empty())
        return;
    m_psr.clear();
    for (const platform::SceneRef& ref : rendererPaths_) {
        platform::SceneObject* object = ref.resolve(sceneObject());
        platform::ParticleRenderer* renderer =
            object ? object->getComponent<platform::ParticleRenderer>() : nullptr;
        if (!renderer)
            platform::logError("MyBloodEffect.m_psr: no particle renderer at '" +
                               platform::logValue(ref.path) + "'");
        // A failed lookup still adds an empty entry, so m_psr keeps the length and order of the
        // path list.
        m_psr.emplace_back(renderer);
    }
    rendererPaths_.clear();
}

void MyBloodEffect::Start() {
    stretches_.clear();
    platform::TweenEngine& tweens = platform::TweenEngine::of(world());
    for (const auto& renderer : m_psr) {
        if (!renderer)
            continue;
        // Captures a handle and not a raw pointer, so a step that runs after the renderer has gone
        // does nothing.
        platform::Tween stretch = tweens.to(0.0f, m_size, m_t, [renderer](float length) {
            if (platform::ParticleRenderer* r = renderer.get())
                r->setLengthScale(length);
        });
        stretch.setTarget(renderer.get());
        stretches_.push_back(stretch);
    }
}

std::map<std::string, platform::ComponentRegistry::FieldSetter> MyBloodEffect::sceneFields() {
    using platform::ComponentRegistry;
    using platform::Json;
    using B = MyBloodEffect;
    return {
        {"m_psr", ComponentRegistry::field<B>(
                      [](B& b, const Json& v) { b.rendererPaths_ = objectPathListField(v); })},
        {"m_t",
         ComponentRegistry::field<B>([](B& b, const Json& v) { b.m_t = platform::floatField(v); })},
        {"m_size", ComponentRegistry::field<B>(
                       [](B& b, const Json& v) { b.m_size = platform::floatField(v); })},
    };
}

}  // namespace keel
