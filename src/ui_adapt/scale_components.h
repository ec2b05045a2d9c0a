#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "ui_adapt/aspect_root_link.h"

namespace keel {

// The dependents that set their object's local scale, with a the aspect
// quotient; z keeps its base. Each records its base scale when it wakes.

// A background: (a sx, a sy, sz) on either kind of display, so that under a
// root that shrank the UI it still covers the canvas.
class UIBgScale : public platform::Component {
public:
    std::string typeName() const override { return "UIBgScale"; }
    std::uint32_t refreshTimes() const { return link_.refreshTimes(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Resize();

    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    AspectRootLink link_;
};

// A background stretched along one axis: (a sx, sy, sz) on a wider display,
// (sx, a sy, sz) on a narrower one.
class UIBgScale2 : public platform::Component {
public:
    std::string typeName() const override { return "UIBgScale2"; }
    std::uint32_t refreshTimes() const { return link_.refreshTimes(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Resize();

    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    AspectRootLink link_;
};

// Keeps its width (WidthFixed) or height fixed against the display: WidthFixed
// scales by a on a wider display, any other type on a narrower one.
class UIFixedScale : public platform::Component {
public:
    enum FixedType : std::int32_t { WidthFixed = 1, HeightFixed = 2 };

    std::string typeName() const override { return "UIFixedScale"; }
    // "m_type": an integer.
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();
    std::uint32_t refreshTimes() const { return link_.refreshTimes(); }

    std::int32_t m_type = WidthFixed;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Resize();

    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    AspectRootLink link_;
};

}  // namespace keel
