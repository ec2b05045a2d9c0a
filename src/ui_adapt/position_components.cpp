/*
 * Moves UI objects outward from a recorded base position as the display's aspect departs from the
 * reference one. Waking records the base; Start and Update ask the link whether a step is due, and
 * Resize then computes the new position from the base and writes it to the transform. Because the
 * base and not the current position is multiplied, repeated steps don't compound.
 */
#include "ui_adapt/position_components.h"

#include <cmath>

#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"

namespace keel {
namespace {

void recordPosition(const platform::Component& c, float& x, float& y, float& z) {
    const platform::Vec3 position = c.sceneObject().transform().localPosition;
    x = position.x;
    y = position.y;
    z = position.z;
}

void setPosition(const platform::Component& c, platform::Vec3 position) {
    c.sceneObject().transform().localPosition = position;
}

// Spreads the base position p along the axis in which the display is
// relatively longer, by the factor; each axis only when allowed.
platform::Vec3 spread(platform::Vec3 p, const AspectRatios& ratios, float factor, bool alongX,
                      bool alongY) {
    // Equal aspects take the y branch, where the quotient is 1 and a factor raised from it is 1
    // too, so the base comes back unchanged. A switched-off axis also yields the plain base, which
    // the caller still writes, undoing an earlier spread.
    if (ratios.wider()) {
        if (alongX)
            p.x = factor * p.x;
    } else if (alongY) {
        p.y = factor * p.y;
    }
    return p;
}

// One step of a rule that spreads the base position by the aspect quotient
// raised to ratio: counts the step when asked, then applies the rule while
// the root's scaler is usable.
void spreadByPower(const platform::Component& c, AspectRootLink& link, bool countStep,
                   platform::Vec3 base, float ratio, bool alongX, bool alongY) {
    // SetRatio can get here before a root has been found; the new ratio then waits in its field
    // for the first step.
    if (!link.root())
        return;
    // Counted before the ratios are known, so an unusable scaler uses up the step: the object
    // stays where it is until the root's next refresh or a SetRatio call.
    if (countStep)
        link.countStep();
    const auto ratios = link.ratiosFor(c);
    if (!ratios)
        return;
    // With rx = 4, ry = 1 and ratio 0.5 the factor is 2, so a base x of 100 becomes 200 while y
    // stays. Ratio 0 gives factor 1, the base itself; a negative ratio pulls the object inward.
    const float factor = std::pow(ratios->quotient(), ratio);
    setPosition(c, spread(base, *ratios, factor, alongX, alongY));
}

template <class T>
platform::ComponentRegistry::FieldSetter ratioField() {
    return platform::ComponentRegistry::field<T>(
        [](T& c, const platform::Json& v) { c.ratio = platform::floatField(v); });
}

}  // namespace

// ---- UIButtonScale -----------------------------------------------------------

void UIButtonScale::ResetPosition() {
    // After a step the current position is already spread, and it becomes the new base: 100 moved
    // to 200 by a quotient of 2 goes to 400 at the next such step.
    recordPosition(*this, sx, sy, sz);
}
void UIButtonScale::Start() {
    if (link_.firstFrame(*this))
        Resize();
}
void UIButtonScale::Update() {
    if (link_.everyFrame(*this))
        Resize();
}
void UIButtonScale::Resize() {
    link_.countStep();
    const auto ratios = link_.ratiosFor(*this);
    if (!ratios)
        return;
    setPosition(*this, spread({sx, sy, sz}, *ratios, ratios->quotient(), true, true));
}

// ---- UIButtonScale2 ----------------------------------------------------------

std::map<std::string, platform::ComponentRegistry::FieldSetter> UIButtonScale2::sceneFields() {
    return {{"ratio", ratioField<UIButtonScale2>()}};
}

void UIButtonScale2::SetRatio(float rt) {
    ratio = rt;
    // Passing false keeps the root's pending refreshes due; counting here would make the next
    // Update skip one of them.
    Resize(false);
}
void UIButtonScale2::ResetPosition() {
    recordPosition(*this, sx, sy, sz);
}
void UIButtonScale2::Start() {
    if (link_.firstFrame(*this))
        Resize(true);
}
void UIButtonScale2::Update() {
    if (link_.everyFrame(*this))
        Resize(true);
}
void UIButtonScale2::Resize(bool flag) {
    spreadByPower(*this, link_, flag, {sx, sy, sz}, ratio, true, true);
}

// ---- UIPositionScale ---------------------------------------------------------

std::map<std::string, platform::ComponentRegistry::FieldSetter> UIPositionScale::sceneFields() {
    using platform::ComponentRegistry;
    return {
        {"ratio", ratioField<UIPositionScale>()},
        {"m_scaleX",
         ComponentRegistry::field<UIPositionScale>([](UIPositionScale& c, const platform::Json& v) {
             c.m_scaleX = platform::boolField(v);
         })},
        {"m_scaleY",
         ComponentRegistry::field<UIPositionScale>([](UIPositionScale& c, const platform::Json& v) {
             c.m_scaleY = platform::boolField(v);
         })}};
}

void UIPositionScale::SetRatio(float rt) {
    ratio = rt;
    Resize(false);
}
void UIPositionScale::ResetPosition() {
    recordPosition(*this, sx, sy, sz);
}
void UIPositionScale::Start() {
    if (link_.firstFrame(*this))
        Resize(true);
}
void UIPositionScale::Update() {
    if (link_.everyFrame(*this))
        Resize(true);
}
void UIPositionScale::Resize(bool flag) {
    spreadByPower(*this, link_, flag, {sx, sy, sz}, ratio, m_scaleX, m_scaleY);
}

}  // namespace keel
