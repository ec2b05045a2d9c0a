#pragma once

namespace keel::platform {

// Adds the particle, animation and mesh-drawing component types to the
// shared component registry: "ParticleSystem", "ParticleRenderer",
// "Animator" and "MeshRenderer", each with its scene-document fields.
void registerFxComponents();

}  // namespace keel::platform
