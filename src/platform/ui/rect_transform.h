#pragma once

#include <cstdint>
#include <optional>

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace keel::platform {

// An axis-aligned rectangle: the corner with the smallest coordinates and the size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Half-open: the lower edges are inside, the upper ones are not.
    bool contains(Vec2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
};

// Told when the rectangle of its scene object changed size.
struct RectSizeReceiver {
    virtual ~RectSizeReceiver() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

// The layout rectangle of a UI scene object, placed inside its parent's
// rectangle by anchors (fractions of the parent's size), a size delta and an
// anchored position (of the pivot, relative to the anchors).
//
// The rectangle is kept in the object's local space with the pivot at the
// origin. A root rectangle (no parent rectangle) lays out in the rectangle its
// canvas gives it, or in (0, 0, 0, 0).
//
// The pivot's place is one state seen two ways: the object's local position
// (x, y) and the anchored position, its offset from the anchor reference point
// (the point of the anchor box at the pivot's fractions). setAnchoredPosition
// moves the local position; a local position written by any other code
// (scripts, tweens, screen adaptation) moves the anchored position by the same
// offset, as read at once and as kept by the next layout. A layout keeps the
// anchored position and derives the local one from it; along an axis whose
// reference point did not move it leaves the local coordinate as it is.
//
// The first layout (on Awake) keeps the object where it stands when it was
// placed off the origin (a document's "position", a template copy's pose, a
// script's write before the rectangle was added), taking the anchored
// position from there; an object at the origin is placed by its anchored
// position.
class RectTransform : public Component {
public:
    std::string typeName() const override { return "RectTransform"; }

    // The object's rectangle component, or none.
    static RectTransform* of(const SceneObject& object);
    // The nearest rectangle above this one, or none.
    RectTransform* parentRect() const;

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setPivot(Vec2 v);
    void setSizeDelta(Vec2 v);
    void setAnchoredPosition(Vec2 v);
    // Sets the size along one axis (0: x, 1: y) whatever the anchors.
    void setSizeWithCurrentAnchors(int axis, float size);

    // In local space, the pivot at (0, 0).
    Rect rect() const { return rect_; }
    Vec2 size() const { return {rect_.width, rect_.height}; }

    // The rectangle that a root lays out in (set by its canvas).
    void setRootArea(Rect area);

    // Lays this rectangle out again and, when its size changed, its children;
    // tells size receivers on each object whose size changed.
    void refreshLayout();
    // How many times the size changed, for tests.
    std::uint64_t sizeChanges() const { return sizeChanges_; }

protected:
    void Awake() override { refreshLayout(); }

private:
    friend struct UiSceneFields;
    // Where the last layout put the pivot: the anchor reference point and the
    // local position it wrote.
    struct Placement {
        Vec2 reference;
        Vec2 local;
    };
    enum class Placing { KeepingPlace, ByAnchoredPosition };

    Rect parentArea() const;
    Vec2 localXY() const;
    void layOut(Placing how);
    Vec2 place(Vec2 reference, Placing how);
    void notifySizeChanged();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    // As last set or taken in; the local position may have moved since.
    Vec2 anchoredPosition_{};
    std::optional<Placement> placed_;
    Rect rootArea_{};
    Rect rect_{};
    std::uint64_t sizeChanges_ = 0;
};

}  // namespace keel::platform
