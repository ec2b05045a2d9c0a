/*
 * Extends the renderer's scene fields with the stretch setting of particles.
 */
#include "platform/fx/particle_renderer.h"

#include "platform/scene/field_values.h"

namespace keel::platform {

std::map<std::string, ComponentRegistry::FieldSetter> ParticleRenderer::sceneFields() {
    // This map is a local copy, so the added entry does not reach plain renderers.
    auto fields = Renderer::sceneFields();
    fields["lengthScale"] = ComponentRegistry::field<ParticleRenderer>(
        [](ParticleRenderer& r, const Json& v) { r.setLengthScale(floatField(v)); });
    return fields;
}

}  // namespace keel::platform
