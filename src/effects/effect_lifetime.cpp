/*
 * Finds the particle system that times an effect copy and schedules the copy's destruction from
 * it.
 */
#include "effects/effect_lifetime.h"

#include "platform/fx/particle_system.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel {

platform::ParticleSystem* timingParticleSystem(const platform::SceneObject& copy) {
    if (auto* own = copy.getComponent<platform::ParticleSystem>())
        return own;
    // Only the first child is looked at; a system on a later child or deeper down does not count.
    const auto& children = copy.children();
    return children.empty() ? nullptr : children.front()->getComponent<platform::ParticleSystem>();
}

std::optional<float> destroyAfterEffect(platform::SceneObject& copy) {
    const platform::ParticleSystem* system = timingParticleSystem(copy);
    if (!system) {
        platform::logError("effect '" + platform::logValue(copy.name()) +
                           "' has no particle system on its root or first child");
        copy.world().destroy(copy);
        return std::nullopt;
    }
    const float duration = system->duration();
    // A system with a duration of 1.5 has the copy destroyed after 1.5 seconds, and the caller
    // gets 1.5 back.
    copy.world().destroy(copy, duration);
    return duration;
}

}  // namespace keel
