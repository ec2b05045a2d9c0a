#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace keel::platform {

// Sets its canvas's scale factor from the display size each frame.
class CanvasScaler : public Component {
public:
    enum class ScaleMode {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2
    };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    std::string typeName() const override { return "CanvasScaler"; }

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;  // ConstantPixelSize
    Vec2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0: match the width, 1: the height
    float referencePixelsPerUnit = 100.0f;

    // The scale factor for a display of this size.
    float scaleFor(float screenWidth, float screenHeight) const;
    // Applies the factor for the current display to the canvas on the object.
    void apply();

protected:
    void OnEnable() override { apply(); }
    void Update() override { apply(); }
};

}  // namespace keel::platform
