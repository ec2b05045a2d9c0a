/*
 * Rescales UI objects from the local scale they had on waking, by the quotient of the display's
 * aspect against the reference one. Start and Update both reach Resize only when the link reports
 * a step due, and Resize counts that step before reading the ratios. The three components differ
 * just in which axes take the quotient and on which kind of display. Working from the recorded
 * base keeps successive steps from multiplying up.
 */
#include "ui_adapt/scale_components.h"

#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"

namespace keel {
namespace {

void recordScale(const platform::Component& c, float& x, float& y, float& z) {
    const platform::Vec3 scale = c.sceneObject().transform().localScale;
    x = scale.x;
    y = scale.y;
    z = scale.z;
}

void setScale(const platform::Component& c, platform::Vec3 scale) {
    c.sceneObject().transform().localScale = scale;
}

}  // namespace

// ---- UIBgScale ---------------------------------------------------------------

void UIBgScale::Awake() {
    recordScale(*this, sx, sy, sz);
}
void UIBgScale::Start() {
    if (link_.firstFrame(*this))
        Resize();
}
void UIBgScale::Update() {
    if (link_.everyFrame(*this))
        Resize();
}
void UIBgScale::Resize() {
    // The step is spent even if the ratios turn out to be unavailable, so the old scale then stays
    // until the root refreshes again.
    link_.countStep();
    const auto ratios = link_.ratiosFor(*this);
    if (!ratios)
        return;
    const float a = ratios->quotient();
    setScale(*this, {a * sx, a * sy, sz});
}

// ---- UIBgScale2 --------------------------------------------------------------

void UIBgScale2::Awake() {
    recordScale(*this, sx, sy, sz);
}
void UIBgScale2::Start() {
    if (link_.firstFrame(*this))
        Resize();
}
void UIBgScale2::Update() {
    if (link_.everyFrame(*this))
        Resize();
}
void UIBgScale2::Resize() {
    link_.countStep();
    const auto ratios = link_.ratiosFor(*this);
    if (!ratios)
        return;
    const float a = ratios->quotient();
    // With rx = 2, ry = 1 and a base of (1, 1) the result is (2, 1); with rx = 1, ry = 2 it is (1,
    // 2).
    setScale(*this,
             ratios->wider() ? platform::Vec3{a * sx, sy, sz} : platform::Vec3{sx, a * sy, sz});
}

// ---- UIFixedScale ------------------------------------------------------------

std::map<std::string, platform::ComponentRegistry::FieldSetter> UIFixedScale::sceneFields() {
    using platform::ComponentRegistry;
    return {{"m_type",
             ComponentRegistry::field<UIFixedScale>([](UIFixedScale& c, const platform::Json& v) {
                 // Only the field is stored; Resize reads it at the next step and treats every
                 // value but WidthFixed as height fixed.
                 c.m_type = platform::intField(v);
             })}};
}

void UIFixedScale::Awake() {
    recordScale(*this, sx, sy, sz);
}
void UIFixedScale::Start() {
    if (link_.firstFrame(*this))
        Resize();
}
void UIFixedScale::Update() {
    if (link_.everyFrame(*this))
        Resize();
}
void UIFixedScale::Resize() {
    link_.countStep();
    const auto ratios = link_.ratiosFor(*this);
    if (!ratios)
        return;
    // Width fixed: spread on a wider display; any other type: on a narrower one.
    const bool spread = ratios->wider() == (m_type == WidthFixed);
    // On a wider display with quotient 2, WidthFixed doubles x and y while HeightFixed writes the
    // base back. That write matters when the display has changed kind, since it removes the scale
    // an earlier step applied.
    const float a = spread ? ratios->quotient() : 1.0f;
    setScale(*this, spread ? platform::Vec3{a * sx, a * sy, sz} : platform::Vec3{sx, sy, sz});
}

}  // namespace keel
