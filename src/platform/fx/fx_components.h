#pragma once

#include "platform/scene/component_registry.h"

namespace keel::platform {

// Adds the particle, animation and mesh-drawing component types to the
// shared component registry: "ParticleSystem", "ParticleRenderer",
// "Animator" and "MeshRenderer", each with its scene-document fields.
void registerFxComponents(ComponentRegistry& registry = ComponentRegistry::shared());

}  // namespace keel::platform
