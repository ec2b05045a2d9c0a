#include "platform/ui/mask.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace keel::platform {
namespace {

bool insideRect(const SceneObject& object, Vec2 localPoint) {
    const RectTransform* rt = RectTransform::of(object);
    return rt && rt->rect().contains(localPoint);
}

}  // namespace

bool Mask::insideClip(Vec2 localPoint) const {
    // A mask without a graphic on its object has no shape: nothing below it is hit.
    return sceneObject().getComponent<Graphic>() != nullptr &&
           insideRect(sceneObject(), localPoint);
}

bool RectMask2D::insideClip(Vec2 localPoint) const {
    return insideRect(sceneObject(), localPoint);
}

}  // namespace keel::platform
