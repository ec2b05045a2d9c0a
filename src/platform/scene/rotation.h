#pragma once

#include "platform/scene/math.h"

// Vector and rotation arithmetic for poses. Axes: x right, y up, z forward;
// Euler angles are degrees, applied about z, then x, then y (so a rotation
// of Euler angles (x, y, z) is yaw(y) * pitch(x) * roll(z)).

namespace keel::platform {

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

float dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
// Component by component.
Vec3 scaled(const Vec3& a, const Vec3& b);
// The unit vector along v, or zero for a (near) zero vector.
Vec3 normalized(const Vec3& v);

// Rotation a after rotation b (applied to a vector: first b, then a).
Quat operator*(const Quat& a, const Quat& b);
float dot(const Quat& a, const Quat& b);
// The opposite rotation (of a unit quaternion).
Quat inverse(const Quat& q);
// q scaled to unit length; identity for a zero quaternion.
Quat normalized(const Quat& q);
// v turned by q.
Vec3 rotate(const Quat& q, const Vec3& v);

// A turn of degrees about axis (any length; identity for a zero axis).
Quat angleAxis(float degrees, const Vec3& axis);
Quat fromEuler(const Vec3& degrees);
// The Euler angles of q, each in [0, 360).
Vec3 eulerAngles(const Quat& q);
// The rotation that turns z onto forward and y as near as it can onto up.
// Identity for a zero forward; when forward lies along up, the shortest turn
// of z onto forward.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// The shortest rotation that turns direction from onto direction to;
// identity when either is zero.
Quat fromToRotation(const Vec3& from, const Vec3& to);
// The angle between two rotations, in degrees (0 to 180).
float angleBetween(const Quat& a, const Quat& b);

}  // namespace keel::platform
