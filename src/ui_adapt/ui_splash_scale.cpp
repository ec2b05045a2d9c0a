/*
 * Enlarges a picture until it covers the canvas scaler's reference resolution on both axes. Resize
 * works from the base scale and texture size that Awake stores, so Awake has to run first.
 */
#include "ui_adapt/ui_splash_scale.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "ui_adapt/aspect.h"

namespace keel {

void UISplashScale::Awake() {
    const platform::Vec3 scale = sceneObject().transform().localScale;
    sx = scale.x;
    sy = scale.y;
    sz = scale.z;
    // The raw image on the object itself, not on its parents.
    if (const auto* image = sceneObject().getComponent<platform::RawImage>()) {
        const platform::Vec2 size = image->textureSize();
        w = size.x;
        h = size.y;
    }
}

void UISplashScale::Resize() {
    if (w == 0.0f || h == 0.0f)
        return;
    const auto* scaler = sceneObject().getComponentInParent<platform::CanvasScaler>();
    const auto ratios = aspectAgainst(scaler);
    if (!ratios)
        return;
    const platform::Vec2 reference = scaler->referenceResolution;
    const float byWidth = reference.x / w;
    const float byHeight = reference.y / h;
    // The larger ratio covers both axes: a 1000 x 500 texture against 1920 x 1080 gives 1.92 and
    // 2.16, and k becomes 2.16.
    const float k = byWidth < byHeight ? byHeight : byWidth;
    const float m = ratios->wider() ? ratios->rx / ratios->ry : 1.0f;
    // Starting from the stored sx keeps repeated calls from compounding.
    const float s = k * (sx * m);
    sceneObject().transform().localScale = {s, s, sz};
}

}  // namespace keel
