#include "platform/ui/rect_transform.h"

#include "platform/scene/scene_object.h"

namespace keel::platform {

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
    refreshLayout();
}
void RectTransform::setRootArea(Rect area) {
    rootArea_ = area;
    refreshLayout();
}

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

void RectTransform::refreshLayout() {
    Rect area = parentArea();
    float minX = area.x + anchorMin_.x * area.width;
    float minY = area.y + anchorMin_.y * area.height;
    float maxX = area.x + anchorMax_.x * area.width;
    float maxY = area.y + anchorMax_.y * area.height;
    float width = maxX - minX + sizeDelta_.x;
    float height = maxY - minY + sizeDelta_.y;

    Vec3& position = sceneObject().transform().localPosition;
    position.x = minX + (maxX - minX) * pivot_.x + anchoredPosition_.x;
    position.y = minY + (maxY - minY) * pivot_.y + anchoredPosition_.y;

    Rect next{-pivot_.x * width, -pivot_.y * height, width, height};
    bool resized = next.width != rect_.width || next.height != rect_.height;
    bool moved = !(next == rect_);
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
