/*
 * Converts between local transforms and world poses by walking the parent chain on each call. No
 * world value is cached, so a result reflects the transforms as they are at that moment, and its
 * cost grows with depth. The readers fold local values from the object up to its root; the setters
 * invert the parent's world value and write only the object's own local fields.
 */
#include "platform/scene/world_pose.h"

#include "platform/scene/scene_object.h"

namespace keel::platform {
namespace {

// A flattened axis (scale 0) has no inverse; giving 0 keeps infinity and NaN out of the
// transforms.
float divided(float a, float b) {
    return b == 0 ? 0.0f : a / b;
}

Vec3 dividedBy(const Vec3& a, const Vec3& b) {
    return {divided(a.x, b.x), divided(a.y, b.y), divided(a.z, b.z)};
}

// A point of the parent's space carried up to world space.
Vec3 parentToWorld(const SceneObject* parent, Vec3 point) {
    for (const SceneObject* node = parent; node; node = node->parent()) {
        const Transform& t = node->transform();
        // Scale, then rotate, then move, at each level. With an unrotated parent at (10, 0, 0) and
        // scale 2, point (1, 0, 0) becomes (12, 0, 0).
        point = t.localPosition + rotate(t.localRotation, scaled(t.localScale, point));
    }
    return point;
}

}  // namespace

Vec3 worldPosition(const SceneObject& object) {
    return parentToWorld(object.parent(), object.transform().localPosition);
}

Quat worldRotation(const SceneObject& object) {
    Quat rotation = object.transform().localRotation;
    // Each ancestor multiplies on the left because the innermost rotation applies first.
    for (const SceneObject* node = object.parent(); node; node = node->parent())
        rotation = node->transform().localRotation * rotation;
    return rotation;
}

Pose worldPose(const SceneObject& object) {
    return {worldPosition(object), worldRotation(object)};
}

Vec3 lossyScale(const SceneObject& object) {
    Vec3 scale = object.transform().localScale;
    for (const SceneObject* node = object.parent(); node; node = node->parent())
        scale = scaled(node->transform().localScale, scale);
    return scale;
}

Vec3 transformPoint(const SceneObject& object, const Vec3& local) {
    const Transform& t = object.transform();
    return parentToWorld(object.parent(),
                         t.localPosition + rotate(t.localRotation, scaled(t.localScale, local)));
}

Vec3 inverseTransformPoint(const SceneObject& object, const Vec3& world) {
    const Pose pose = worldPose(object);
    // Undoes the steps in reverse: position, rotation, scale. In the example above, 12 - 10 = 2,
    // and 2 / 2 = 1.
    return dividedBy(rotate(inverse(pose.rotation), world - pose.position), lossyScale(object));
}

void setWorldPosition(SceneObject& object, const Vec3& world) {
    const SceneObject* parent = object.parent();
    object.transform().localPosition = parent ? inverseTransformPoint(*parent, world) : world;
}

void setWorldRotation(SceneObject& object, const Quat& world) {
    const SceneObject* parent = object.parent();
    object.transform().localRotation =
        parent ? normalized(inverse(worldRotation(*parent)) * world) : world;
}

void setWorldPose(SceneObject& object, const Pose& world) {
    setWorldPosition(object, world.position);
    setWorldRotation(object, world.rotation);
}

Vec3 forwardOf(const SceneObject& object) {
    return rotate(worldRotation(object), kForward);
}

Vec3 upOf(const SceneObject& object) {
    return rotate(worldRotation(object), kUp);
}

Vec3 rightOf(const SceneObject& object) {
    return rotate(worldRotation(object), kRight);
}

void setForward(SceneObject& object, const Vec3& direction) {
    setWorldRotation(object, lookRotation(direction));
}

Vec3 localEulerAngles(const SceneObject& object) {
    return eulerAngles(object.transform().localRotation);
}

void setLocalEulerAngles(SceneObject& object, const Vec3& degrees) {
    object.transform().localRotation = fromEuler(degrees);
}

void setParentKeepingWorldPose(SceneObject& object, SceneObject* parent) {
    // Read before the move, since setParent changes the chain that these walks follow.
    const Pose pose = worldPose(object);
    const Vec3 scale = lossyScale(object);
    object.setParent(parent);
    // A refusal shows only in the parent being a different one from that asked for; the local
    // values are still untouched here.
    if (object.parent() != parent)
        return;
    object.transform().localScale = parent ? dividedBy(scale, lossyScale(*parent)) : scale;
    setWorldPose(object, pose);
}

}  // namespace keel::platform
