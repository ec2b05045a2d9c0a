#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "ui_adapt/aspect_root_link.h"

namespace keel {

// The dependents that set their object's local position from the base
// position (sx, sy, sz), with a the aspect quotient; z keeps its base. The
// base is the position when the component wakes, or at the last
// ResetPosition.

// A button spread with the display: (a sx, sy, sz) on a wider display,
// (sx, a sy, sz) on a narrower one.
class UIButtonScale : public platform::Component {
public:
    std::string typeName() const override { return "UIButtonScale"; }
    std::uint32_t refreshTimes() const { return link_.refreshTimes(); }

    // Takes the current position as the base; applies nothing.
    void ResetPosition();

protected:
    void Awake() override { ResetPosition(); }
    void Start() override;
    void Update() override;

private:
    void Resize();

    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    AspectRootLink link_;
};

// As UIButtonScale with a raised to `ratio`.
class UIButtonScale2 : public platform::Component {
public:
    std::string typeName() const override { return "UIButtonScale2"; }
    // "ratio": a number.
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();
    std::uint32_t refreshTimes() const { return link_.refreshTimes(); }

    // Stores the ratio and applies the rule at once (once a root is known),
    // leaving the step count as it is.
    void SetRatio(float rt);
    void ResetPosition();

    float ratio = 0.5f;

protected:
    void Awake() override { ResetPosition(); }
    void Start() override;
    void Update() override;

private:
    void Resize(bool flag);

    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    AspectRootLink link_;
};

// A position spread along the axis in which the display is relatively
// longer, by a raised to `ratio`, each axis with its own switch: x on a
// wider display when m_scaleX, y on a narrower one when m_scaleY. The other
// axis (and the switched-off one) returns to its base.
class UIPositionScale : public platform::Component {
public:
    std::string typeName() const override { return "UIPositionScale"; }
    // "ratio": a number; "m_scaleX", "m_scaleY": booleans.
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();
    std::uint32_t refreshTimes() const { return link_.refreshTimes(); }

    void SetRatio(float rt);
    void ResetPosition();

    float ratio = 0.5f;
    bool m_scaleX = true;
    bool m_scaleY = true;

protected:
    void Awake() override { ResetPosition(); }
    void Start() override;
    void Update() override;

private:
    void Resize(bool flag);

    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    AspectRootLink link_;
};

}  // namespace keel
