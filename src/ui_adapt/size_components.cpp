/*
 * Stretches UI rectangles to suit the display's aspect, using ratios that an AspectRootLink
 * supplies. Awake stores the unstretched size as a base, and Resize computes from that base
 * instead of the current size, so repeated steps do not compound. On a frame the link decides
 * whether a step is due, while a script can force one on UISizeScale through Refresh. Resize
 * counts a step before it checks the rect transform and the ratios, so a step that ends early
 * there is still counted.
 */
#include "ui_adapt/size_components.h"

#include <cmath>

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"

namespace keel {

// ---- UIScrollViewScale -------------------------------------------------------

std::map<std::string, platform::ComponentRegistry::FieldSetter> UIScrollViewScale::sceneFields() {
    using platform::ComponentRegistry;
    return {{"m_type", ComponentRegistry::field<UIScrollViewScale>(
                           [](UIScrollViewScale& c, const platform::Json& v) {
                               c.m_type = platform::intField(v);
                           })}};
}

void UIScrollViewScale::Awake() {
    m_rt = platform::RectTransform::of(sceneObject());
    if (!m_rt)
        platform::logError("you should add this script to scrollview viewport !");
    // The position is read even without a rect transform; Resize then returns before using it.
    const platform::Vec3 position = sceneObject().transform().localPosition;
    sx = position.x;
    sy = position.y;
    sz = position.z;
    if (m_rt) {
        mw = m_rt->rect().width;
        mh = m_rt->rect().height;
    }
}
void UIScrollViewScale::Start() {
    if (link_.firstFrame(*this))
        Resize();
}
void UIScrollViewScale::Update() {
    if (link_.everyFrame(*this))
        Resize();
}
void UIScrollViewScale::Resize() {
    link_.countStep();
    platform::RectTransform* rt = m_rt.get();
    if (!rt)
        return;
    const auto ratios = link_.ratiosFor(*this);
    if (!ratios)
        return;
    // The size first: laying the rectangle out writes the local position.
    if (m_type == Horizontal) {
        // With rx = 1.2, ry = 1.0 and mw = 500, r is 1.2: the width becomes 600 and x moves to sx
        // - 50, half of the growth.
        const float r = ratios->rx / ratios->ry;
        rt->setSizeDelta({r * mw, mh});
        sceneObject().transform().localPosition = {sx - (r * mw - mw) / 2.0f, sy, sz};
    } else {
        const float r = ratios->ry / ratios->rx;
        rt->setSizeDelta({mw, r * mh});
        sceneObject().transform().localPosition = {sx, sy - (r * mh - mh) / 2.0f, sz};
    }
}

// ---- UISizeScale -------------------------------------------------------------

std::map<std::string, platform::ComponentRegistry::FieldSetter> UISizeScale::sceneFields() {
    using platform::ComponentRegistry;
    return {{"m_ratio",
             ComponentRegistry::field<UISizeScale>([](UISizeScale& c, const platform::Json& v) {
                 c.m_ratio = platform::floatField(v);
             })},
            {"m_scaleWidth",
             ComponentRegistry::field<UISizeScale>([](UISizeScale& c, const platform::Json& v) {
                 c.m_scaleWidth = platform::boolField(v);
             })},
            {"m_scaleHeight",
             ComponentRegistry::field<UISizeScale>([](UISizeScale& c, const platform::Json& v) {
                 c.m_scaleHeight = platform::boolField(v);
             })}};
}

// The base size is read together with the handle and kept while the handle holds, so a Refresh
// after a step does not mistake the stretched size for the base.
bool UISizeScale::takeRectTransform() {
    if (m_rt)
        return true;
    m_rt = platform::RectTransform::of(sceneObject());
    if (!m_rt) {
        platform::logError("UISizeScale on '" + platform::logValue(sceneObject().name()) +
                           "': the scene object must carry a RectTransform");
        return false;
    }
    m_size = m_rt->sizeDelta();
    return true;
}

void UISizeScale::Awake() {
    takeRectTransform();
}

void UISizeScale::Update() {
    if (link_.everyFrame(*this))
        Resize();
}

void UISizeScale::Refresh() {
    // A script may call this before the first frame, so both look-ups are repeated here.
    link_.findIfMissing(*this);
    if (!takeRectTransform())
        return;
    Resize();
}

void UISizeScale::Refresh(float ratio) {
    // The new ratio replaces the field, so later frame steps use it too.
    m_ratio = ratio;
    Refresh();
}

void UISizeScale::Resize() {
    // Without a root nothing is counted, unlike the returns further down.
    if (!link_.root())
        return;
    link_.countStep();
    platform::RectTransform* rt = m_rt.get();
    if (!rt)
        return;
    const auto ratios = link_.ratiosFor(*this);
    if (!ratios)
        return;
    // On a wider display with a quotient of 1.21 and m_ratio 0.5 the factor is 1.1, so a base
    // width of 200 becomes 220. An m_ratio of 0 gives 1 and keeps the base size.
    const float factor = std::pow(ratios->quotient(), m_ratio);
    platform::Vec2 size = m_size;
    if (ratios->wider()) {
        if (m_scaleWidth)
            size.x = size.x * factor;
    } else if (m_scaleHeight) {
        size.y = size.y * factor;
    }
    // Written even when neither axis was scaled, which puts the base size back.
    rt->setSizeDelta(size);
}

}  // namespace keel
