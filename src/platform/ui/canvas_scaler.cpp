#include "platform/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "platform/device/device.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"

namespace keel::platform {

float CanvasScaler::scaleFor(float screenWidth, float screenHeight) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ConstantPhysicalSize:
            return Device::current().dpi / 96.0f;
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) ||
        !(screenWidth > 0.0f) || !(screenHeight > 0.0f))
        return 1.0f;
    float rx = screenWidth / referenceResolution.x;
    float ry = screenHeight / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(rx, ry);
        case ScreenMatchMode::Shrink:
            return std::max(rx, ry);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Interpolated in log space, so that matching halfway between a display
    // twice as wide and one half as high gives 1.
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::pow(2.0f, std::log2(rx) * (1.0f - t) + std::log2(ry) * t);
}

void CanvasScaler::apply() {
    Canvas* canvas = sceneObject().getComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas())
        return;
    const Device& device = Device::current();
    float factor =
        scaleFor(static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight));
    if (factor != canvas->scaleFactor())
        canvas->setScaleFactor(factor);
}

}  // namespace keel::platform
