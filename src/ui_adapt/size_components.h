#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/math.h"
#include "platform/ui/rect_transform.h"
#include "ui_adapt/aspect_root_link.h"

namespace keel {

// A scroll view's viewport grown (or shrunk) along its scroll axis by r and
// moved back along that axis by half of the change: Horizontal with
// r = rx / ry, Vertical (any other type) with r = ry / rx, on either kind of
// display. The base is the viewport's rectangle size (mw, mh) and local
// position when the component wakes.
class UIScrollViewScale : public platform::Component {
public:
    enum ScrollType : std::int32_t { Horizontal = 1, Vertical = 2 };

    std::string typeName() const override { return "UIScrollViewScale"; }
    // "m_type": an integer.
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();
    std::uint32_t refreshTimes() const { return link_.refreshTimes(); }

    std::int32_t m_type = Horizontal;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Resize();

    float mw = 0.0f, mh = 0.0f;
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    AspectRootLink link_;
    platform::Handle<platform::RectTransform> m_rt;
};

// A size delta stretched along the axis in which the display is relatively
// longer, by a raised to m_ratio: the width on a wider display when
// m_scaleWidth, the height on a narrower one when m_scaleHeight. Scripts
// apply it again at once with Refresh.
class UISizeScale : public platform::Component {
public:
    std::string typeName() const override { return "UISizeScale"; }
    // "m_ratio": a number; "m_scaleWidth", "m_scaleHeight": booleans.
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();
    std::uint32_t refreshTimes() const { return link_.refreshTimes(); }

    // Finds the root and the rect transform when not known yet, then takes a
    // step, even when the count has already reached the root's.
    void Refresh();
    void Refresh(float ratio);

    float m_ratio = 1.0f;
    bool m_scaleWidth = true;
    bool m_scaleHeight = true;

protected:
    void Awake() override;
    // The first frame is an ordinary frame: a silent look-up, then a step if due.
    void Start() override { Update(); }
    void Update() override;

private:
    void Resize();
    // Takes the object's rect transform and its size delta when none is
    // known; false, with an error line, when the object has none.
    bool takeRectTransform();

    platform::Vec2 m_size;
    AspectRootLink link_;
    platform::Handle<platform::RectTransform> m_rt;
};

}  // namespace keel
