#pragma once

#include <map>
#include <string>

#include "platform/render/renderer.h"

namespace keel::platform {

// Draws the particles of the particle system on its object. Besides a
// renderer's sorting and materials it has the length scale: how far each
// particle is stretched along its motion (0: not at all).
class ParticleRenderer : public Renderer {
public:
    static constexpr float kDefaultLengthScale = 2.0f;

    std::string typeName() const override { return "ParticleRenderer"; }

    float lengthScale() const { return lengthScale_; }
    void setLengthScale(float scale) { lengthScale_ = scale; }

    // A renderer's fields and "lengthScale" (a number).
    static std::map<std::string, ComponentRegistry::FieldSetter> sceneFields();

private:
    float lengthScale_ = kDefaultLengthScale;
};

}  // namespace keel::platform
