/*
 * Ties the type names used in scene documents to component classes and their field setters.
 */
#include "platform/fx/fx_components.h"

#include "platform/fx/animator.h"
#include "platform/fx/particle_renderer.h"
#include "platform/fx/particle_system.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "platform/scene/component_registry.h"

namespace keel::platform {

void registerFxComponents(ComponentRegistry& registry) {
    registry.add<ParticleSystem>("ParticleSystem", ParticleSystem::sceneFields());
    registry.add<ParticleRenderer>("ParticleRenderer", ParticleRenderer::sceneFields());
    registry.add<Animator>("Animator", Animator::sceneFields());
    // MeshRenderer takes the base Renderer's field table as it is, whereas ParticleRenderer has
    // its own table with one more field.
    registry.add<MeshRenderer>("MeshRenderer", Renderer::sceneFields());
    registry.add<Light>("Light", Light::sceneFields());
}

}  // namespace keel::platform
