/*
 * Computes a UI rectangle from its parent's and writes the pivot's position into the object's
 * transform. Setters store a value and run layOut, which asks parentArea for the surrounding
 * rectangle and place for the pivot, then passes a changed rectangle on to the child objects.
 * placed_ remembers what the last layout wrote, which is how place and anchoredPosition notice a
 * local position written by other code.
 */
#include "platform/ui/rect_transform.h"

#include "platform/scene/scene_object.h"

namespace keel::platform {
namespace {

Vec2 plus(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
Vec2 minus(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}

// Along one axis: the stored anchored coordinate while the local one stands
// where the last layout put it, else the local one's offset from that
// layout's reference point.
float anchoredAlong(float local, float stored, float placedLocal, float placedReference) {
    // The exact comparison works because the layout saved the very value it wrote. With the
    // reference at 50 and a stored 20, the layout wrote 70; if a script then writes 90, the result
    // is 90 - 50 = 40.
    return local == placedLocal ? stored : local - placedReference;
}

}  // namespace

RectTransform* RectTransform::of(const SceneObject& object) {
    return object.getComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    for (SceneObject* p = sceneObject().parent(); p; p = p->parent())
        if (RectTransform* r = of(*p))
            return r;
    return nullptr;
}

void RectTransform::setAnchorMin(Vec2 v) {
    anchorMin_ = v;
    refreshLayout();
}
void RectTransform::setAnchorMax(Vec2 v) {
    anchorMax_ = v;
    refreshLayout();
}
void RectTransform::setPivot(Vec2 v) {
    pivot_ = v;
    refreshLayout();
}
void RectTransform::setSizeDelta(Vec2 v) {
    sizeDelta_ = v;
    refreshLayout();
}
void RectTransform::setAnchoredPosition(Vec2 v) {
    anchoredPosition_ = v;
    // KeepingPlace would lose the new value: with the reference point unmoved, place would return
    // the current local position.
    layOut(Placing::ByAnchoredPosition);
}
void RectTransform::setRootArea(Rect area) {
    rootArea_ = area;
    refreshLayout();
}

// Solves layOut's size formula for the delta. In a parent 400 wide with anchors 0.25 and 0.75, a
// size of 300 needs 300 - 200 = 100. An axis other than 0 counts as y.
void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
    Rect area = parentArea();
    if (axis == 0)
        sizeDelta_.x = size - area.width * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - area.height * (anchorMax_.y - anchorMin_.y);
    refreshLayout();
}

Rect RectTransform::parentArea() const {
    if (RectTransform* parent = parentRect())
        return parent->rect();
    return rootArea_;
}

Vec2 RectTransform::localXY() const {
    const Vec3& position = sceneObject().transform().localPosition;
    return {position.x, position.y};
}

Vec2 RectTransform::anchoredPosition() const {
    if (!placed_)
        return anchoredPosition_;
    const Vec2 local = localXY();
    return {anchoredAlong(local.x, anchoredPosition_.x, placed_->local.x, placed_->reference.x),
            anchoredAlong(local.y, anchoredPosition_.y, placed_->local.y, placed_->reference.y)};
}

void RectTransform::refreshLayout() {
    layOut(Placing::KeepingPlace);
}

// The local position (x, y) of the pivot with the anchor reference point at
// `reference`; the stored anchored position is brought up to date with it.
Vec2 RectTransform::place(Vec2 reference, Placing how) {
    const Vec2 local = localXY();
    if (how == Placing::ByAnchoredPosition)
        return plus(reference, anchoredPosition_);
    if (!placed_) {
        // Fresh objects stand at the origin: nothing placed them yet.
        if (local == Vec2{})
            return plus(reference, anchoredPosition_);
        anchoredPosition_ = minus(local, reference);
        return local;
    }
    // Takes in a move made by other code since the last layout; this has to happen before layOut
    // overwrites placed_.
    anchoredPosition_ = anchoredPosition();
    // Recomputing an unmoved axis could round the local coordinate away from
    // what its writer put there.
    return {placed_->reference.x == reference.x ? local.x : reference.x + anchoredPosition_.x,
            placed_->reference.y == reference.y ? local.y : reference.y + anchoredPosition_.y};
}

void RectTransform::layOut(Placing how) {
    Rect area = parentArea();
    float minX = area.x + anchorMin_.x * area.width;
    float minY = area.y + anchorMin_.y * area.height;
    float maxX = area.x + anchorMax_.x * area.width;
    float maxY = area.y + anchorMax_.y * area.height;
    float width = maxX - minX + sizeDelta_.x;
    float height = maxY - minY + sizeDelta_.y;

    // For a parent from -200 to 200, anchors 0 and 1, a delta of -20 and a pivot of 0.5, the width
    // is 380, the reference point 0 and the rectangle starts at -190.
    const Vec2 reference{minX + (maxX - minX) * pivot_.x, minY + (maxY - minY) * pivot_.y};
    const Vec2 local = place(reference, how);
    Vec3& position = sceneObject().transform().localPosition;
    position.x = local.x;
    position.y = local.y;
    placed_ = Placement{reference, local};

    Rect next{-pivot_.x * width, -pivot_.y * height, width, height};
    bool resized = next.width != rect_.width || next.height != rect_.height;
    // A new pivot can shift the rectangle without resizing it: children are then laid out again,
    // but size receivers are not told. A change of position alone does neither, since rect_ is
    // relative to the pivot.
    bool moved = !(next == rect_);
    // Stored before the calls below, because receivers and the children's parentArea read it.
    rect_ = next;
    if (resized)
        notifySizeChanged();
    if (moved)
        for (SceneObject* child : sceneObject().children())
            if (RectTransform* r = of(*child))
                r->refreshLayout();
}

void RectTransform::notifySizeChanged() {
    ++sizeChanges_;
    for (const auto& c : sceneObject().components())
        if (auto* receiver = dynamic_cast<RectSizeReceiver*>(c.get()))
            receiver->OnRectTransformDimensionsChange();
}

}  // namespace keel::platform
