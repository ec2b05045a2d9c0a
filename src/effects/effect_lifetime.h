#pragma once

#include <optional>

namespace keel::platform {
class ParticleSystem;
class SceneObject;
}  // namespace keel::platform

namespace keel {

// The particle system that times a spawned effect copy: the one on its root
// object, else the one on its first child; none when neither has one.
platform::ParticleSystem* timingParticleSystem(const platform::SceneObject& copy);

// Destroys a spawned effect copy after the main duration of its timing
// particle system. A copy without one is destroyed at once, with an error
// line naming the template, so that it never stays behind. Returns the
// delay used (seconds), none for a copy destroyed at once.
std::optional<float> destroyAfterEffect(platform::SceneObject& copy);

}  // namespace keel
