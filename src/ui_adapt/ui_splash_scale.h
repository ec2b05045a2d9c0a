#pragma once

#include <string>

#include "platform/scene/component.h"

namespace keel {

// Scales a splash picture (a raw image on the same object) once, on its first
// frame: by the factor at which a rectangle of the texture's pixel size
// covers the reference resolution of the nearest canvas scaler, and further by
// rx / ry on a relatively wider display. x and y both take the result,
// computed from the base x scale; z keeps its base. Without a texture of
// positive size or without a canvas scaler it changes nothing.
class UISplashScale : public platform::Component {
public:
    std::string typeName() const override { return "UISplashScale"; }

protected:
    void Awake() override;
    void Start() override { Resize(); }

private:
    void Resize();

    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    float w = 0.0f, h = 0.0f;
};

}  // namespace keel
