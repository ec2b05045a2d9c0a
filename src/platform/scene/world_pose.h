#pragma once

#include "platform/scene/math.h"
#include "platform/scene/rotation.h"

// World poses of scene objects. A scene object's local position, rotation and
// scale are relative to its parent: a point p of the object lies in its
// parent's space at localPosition + localRotation * (localScale * p). Every
// walk goes up the parent chain in a loop, so any depth is safe.

namespace keel::platform {

class SceneObject;

struct Pose {
    Vec3 position;
    Quat rotation;
    friend bool operator==(const Pose&, const Pose&) = default;
};

Vec3 worldPosition(const SceneObject& object);
Quat worldRotation(const SceneObject& object);
Pose worldPose(const SceneObject& object);
// The product of the local scales up the chain; exact while no rotated
// ancestor carries an uneven scale.
Vec3 lossyScale(const SceneObject& object);

// A point given in the object's own space, in world space, and back.
Vec3 transformPoint(const SceneObject& object, const Vec3& local);
Vec3 inverseTransformPoint(const SceneObject& object, const Vec3& world);

// Each sets the local value that gives the world value asked for. A zero
// scale up the chain gives 0 on that axis.
void setWorldPosition(SceneObject& object, const Vec3& world);
void setWorldRotation(SceneObject& object, const Quat& world);
void setWorldPose(SceneObject& object, const Pose& world);

// The world directions of the object's z, y and x axes.
Vec3 forwardOf(const SceneObject& object);
Vec3 upOf(const SceneObject& object);
Vec3 rightOf(const SceneObject& object);
// Turns the object so that its z axis points along direction (world space),
// its y axis as near to world up as it can.
void setForward(SceneObject& object, const Vec3& direction);

Vec3 localEulerAngles(const SceneObject& object);
void setLocalEulerAngles(SceneObject& object, const Vec3& degrees);

// Makes parent (none: a root) the object's parent and sets its local pose so
// that its world position, rotation and (lossy) scale stay as they were.
// Nothing changes when the parent is refused (the object itself or one of its
// descendants).
void setParentKeepingWorldPose(SceneObject& object, SceneObject* parent);

}  // namespace keel::platform
