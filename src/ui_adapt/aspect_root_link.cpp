/*
 * Ties a dependent component to the UI_AutoAspect above it and tells it when to apply its rule.
 * The frame calls find the root and compare step counts; when they return true, the dependent
 * counts the step itself through countStep and asks ratiosFor for the numbers. A step that isn't
 * counted is still due on the next frame.
 */
#include "ui_adapt/aspect_root_link.h"

#include <string>

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/scene_object.h"

namespace keel {

bool AspectRootLink::firstFrame(const platform::Component& owner) {
    m_auto = owner.sceneObject().getComponentInParent<UI_AutoAspect>();
    if (!m_auto) {
        platform::logError("root go must add UI_AutoAspect");
        return false;
    }
    return stepDue();
}

bool AspectRootLink::everyFrame(const platform::Component& owner) {
    findIfMissing(owner);
    return stepDue();
}

void AspectRootLink::findIfMissing(const platform::Component& owner) {
    if (!m_auto)
        m_auto = owner.sceneObject().getComponentInParent<UI_AutoAspect>();
}

bool AspectRootLink::stepDue() const {
    const UI_AutoAspect* root = m_auto.get();
    // With the root at 2 and this link at 0, two calls report a step if the caller counts each;
    // the third doesn't.
    return root && m_refreshTimes < root->m_refreshTimes;
}

std::optional<AspectRatios> AspectRootLink::ratiosFor(const platform::Component& owner) {
    const UI_AutoAspect* root = m_auto.get();
    if (!root)
        return std::nullopt;
    std::string problem;
    std::optional<AspectRatios> ratios = aspectAgainst(root->canvasScaler.get(), &problem);
    if (ratios) {
        // A usable scaler rearms the error line, so a later failure is logged once more.
        scalerProblemShown_ = false;
        return ratios;
    }
    if (!scalerProblemShown_) {
        scalerProblemShown_ = true;
        if (!root->canvasScaler)
            problem = "the canvas scaler of its UI_AutoAspect is missing or destroyed";
        platform::logError(owner.typeName() + " on '" +
                           platform::logValue(owner.sceneObject().name()) + "': " + problem +
                           "; nothing applied");
    }
    return std::nullopt;
}

}  // namespace keel
