#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/fx/particle_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"
#include "platform/scene/scene_ref.h"
#include "platform/tween/tween_engine.h"

namespace keel {

// Turns its particle renderers to a rotation (Launch) and, from its first
// frame, stretches their particles from nothing to m_size over m_t seconds:
// one float tween of the tween engine per renderer, default settings, each
// step setting the renderer's length scale. Entries of m_psr that are empty or gone are skipped, by
// Launch and by the stretch alike. It never destroys itself.
class MyBloodEffect : public platform::Component {
public:
    std::string typeName() const override { return "MyBloodEffect"; }

    // Sets the local Euler angles (degrees) of every renderer's object.
    void Launch(const platform::Vec3& rotation);
    // The same, then m_size = size (reaching the stretch only before the first frame).
    void Launch(const platform::Vec3& rotation, float size);

    std::vector<platform::Handle<platform::ParticleRenderer>> m_psr;
    float m_t = 0;
    float m_size = 0;

    // "m_psr" (a list of object paths, see objectPathListField, each naming an
    // object with a particle renderer), "m_t", "m_size" (numbers).
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

    // The stretch tweens, one per renderer present on the first frame (dead
    // once done, or once their renderer has gone).
    const std::vector<platform::Tween>& stretches() const { return stretches_; }

protected:
    void Awake() override;
    void Start() override;

private:
    std::vector<platform::SceneRef> rendererPaths_;  // from the document, resolved in Awake
    std::vector<platform::Tween> stretches_;
};

}  // namespace keel
