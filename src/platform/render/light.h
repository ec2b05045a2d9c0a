#pragma once

#include <map>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/math.h"

namespace keel::platform {

// A light on a scene object. Nothing is lit here: a light keeps its colour
// and intensity for the scene and the scripts that set and read them.
class Light : public Component {
public:
    std::string typeName() const override { return "Light"; }
    // Scene fields: "color" ([r, g, b] or [r, g, b, a]), "intensity".
    static std::map<std::string, ComponentRegistry::FieldSetter> sceneFields();

    Color color;
    float intensity() const { return intensity_; }
    // A finite number of 0 or more; throws std::invalid_argument otherwise.
    void setIntensity(float intensity);

private:
    float intensity_ = 1.0f;
};

}  // namespace keel::platform
