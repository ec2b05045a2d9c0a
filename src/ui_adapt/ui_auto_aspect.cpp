/*
 * Scales the root object of the adapted UI to the display's aspect and counts its refreshes. Awake
 * stores the base scale and resolves the scene's scaler reference, Start falls back to a search
 * and turns watching on, and Update refreshes when the display size differs from the last one
 * seen. Each refresh computes from the base scale, so changes of resolution do not add up.
 */
#include "ui_adapt/ui_auto_aspect.h"

#include <stdexcept>

#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/scene_object.h"
#include "ui_adapt/aspect.h"

namespace keel {

std::map<std::string, platform::ComponentRegistry::FieldSetter> UI_AutoAspect::sceneFields() {
    using platform::ComponentRegistry;
    return {{"canvasScaler", ComponentRegistry::fieldInContext<UI_AutoAspect>(
                                 [](UI_AutoAspect& root, const platform::Json& value,
                                    const platform::BuildContext& context) {
                                     root.canvasScalerRef_ = EngineObjectRef::parse(value, context);
                                     // A reference that names just the object is completed to mean
                                     // its canvas scaler component.
                                     if (root.canvasScalerRef_.component.empty())
                                         root.canvasScalerRef_.component = "CanvasScaler";
                                 })}};
}

void UI_AutoAspect::Awake() {
    const platform::Vec3 scale = sceneObject().transform().localScale;
    sx = scale.x;
    sy = scale.y;
    sz = scale.z;
    if (!canvasScalerRef_.empty()) {
        platform::Object* found = resolve(canvasScalerRef_, sceneObject());
        canvasScaler = dynamic_cast<platform::CanvasScaler*>(found);
        if (!canvasScaler) {
            platform::logError("UI_AutoAspect on '" + platform::logValue(sceneObject().name()) +
                               "': no canvas scaler at '" +
                               platform::logValue(canvasScalerRef_.object.path) +
                               "'; it is looked up on the first frame");
        }
        canvasScalerRef_ = {};
    }
}

void UI_AutoAspect::Start() {
    // The search through the parents runs just when neither the scene reference nor other code has
    // set a scaler.
    if (!canvasScaler)
        canvasScaler = sceneObject().getComponentInParent<platform::CanvasScaler>();
    if (!canvasScaler) {
        platform::logInfo("canvas scaler is null");
        return;
    }
    // Update stays idle until this is set, so a Start that finds no scaler leaves the object at
    // its base scale.
    watching_ = true;
    if (m_refreshTimes == 0)
        Resize();
}

void UI_AutoAspect::Update() {
    if (!watching_)
        return;
    const platform::Device& device = platform::Device::current();
    if (device.screenWidth != sw || device.screenHeight != sh)
        Resize();
}

bool UI_AutoAspect::scalerUsable() {
    std::string problem;
    if (!canvasScaler) {
        problem = "its canvas scaler was destroyed";
    } else if (!aspectAgainst(canvasScaler.get(), &problem)) {
        // problem says why
    } else {
        // Clearing the flag lets a later problem be reported again.
        scalerProblemShown_ = false;
        return true;
    }
    // Resize can be retried on each frame while the scaler is unusable, so the flag keeps the log
    // to one line per problem spell.
    if (!scalerProblemShown_) {
        scalerProblemShown_ = true;
        platform::logError("UI_AutoAspect on '" + platform::logValue(sceneObject().name()) +
                           "': " + problem + "; no refresh");
    }
    return false;
}

void UI_AutoAspect::Resize() {
    // A scaler that went away after the first frame stops the refreshes, so
    // the dependents keep what they last applied.
    if (!scalerUsable())
        return;
    ++m_refreshTimes;
    const platform::Device& device = platform::Device::current();
    // The size is stored after the scaler check. A refused refresh therefore leaves the difference
    // in place, and Update tries again on the next frame.
    sw = device.screenWidth;
    sh = device.screenHeight;
    // The dereference relies on scalerUsable having just obtained a result from the same call, so
    // that check must stay first.
    const AspectRatios ratios = *aspectAgainst(canvasScaler.get());
    platform::Vec3& scale = sceneObject().transform().localScale;
    if (ratios.wider()) {
        scale = {sx, sy, sz};
    } else {
        // With rx = 0.9 and ry = 1.2, k is 0.75, and a base scale of (2, 2, 1) becomes (1.5, 1.5,
        // 1).
        const float k = ratios.rx / ratios.ry;
        scale = {k * sx, k * sy, sz};
    }
}

}  // namespace keel
