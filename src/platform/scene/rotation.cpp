#include "platform/scene/rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keel::platform {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
constexpr float kTiny = 1e-6f;

// A rotation matrix, rows by columns.
struct Matrix3 {
    float m[3][3];
};

Matrix3 matrixOf(const Quat& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
             {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
             {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}}};
}

// The quaternion of an orthonormal rotation matrix, taken from its largest
// diagonal term for accuracy.
Quat quatOf(const Matrix3& r) {
    const auto& m = r.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    Quat q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
        q = {s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
        q = {(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    } else {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[1][0] - m[0][1]) / s};
    }
    return normalized(q);
}

// Degrees in [0, 360).
float wrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0)
        wrapped += 360.0f;
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 scaled(const Vec3& a, const Vec3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

Vec3 normalized(const Vec3& v) {
    const float length = v.length();
    if (length < kTiny)
        return {};
    return {v.x / length, v.y / length, v.z / length};
}

Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

float dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quat inverse(const Quat& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

Quat normalized(const Quat& q) {
    const float length = std::sqrt(dot(q, q));
    if (length < kTiny)
        return {};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// v + 2w(u x v) + 2u x (u x v), with u the vector part: exact for the identity.
Vec3 rotate(const Quat& q, const Vec3& v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

Quat angleAxis(float degrees, const Vec3& axis) {
    const Vec3 unit = normalized(axis);
    if (unit == Vec3{})
        return {};
    const float half = degrees * kDegToRad / 2;
    const float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quat fromEuler(const Vec3& degrees) {
    return angleAxis(degrees.y, kUp) * angleAxis(degrees.x, kRight) *
           angleAxis(degrees.z, kForward);
}

// For R = Ry(y) Rx(x) Rz(z): m12 = -sin x, (m02, m22) = cos x (sin y, cos y),
// (m10, m11) = cos x (sin z, cos z). At cos x = 0 the roll is taken as 0.
Vec3 eulerAngles(const Quat& q) {
    const auto& m = matrixOf(normalized(q)).m;
    const float sinX = std::clamp(-m[1][2], -1.0f, 1.0f);
    // cos x >= 0 for x in [-90, 90]; atan2 keeps the pitch exact near the poles.
    const float x = std::atan2(sinX, std::hypot(m[0][2], m[2][2]));
    float y = 0;
    float z = 0;
    if (std::fabs(sinX) < 1.0f - kTiny) {
        y = std::atan2(m[0][2], m[2][2]);
        z = std::atan2(m[1][0], m[1][1]);
    } else {
        y = std::atan2(-m[2][0], m[0][0]);
    }
    return {wrapDegrees(x * kRadToDeg), wrapDegrees(y * kRadToDeg), wrapDegrees(z * kRadToDeg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = normalized(forward);
    if (f == Vec3{})
        return {};
    const Vec3 right = normalized(cross(up, f));
    if (right == Vec3{})
        return fromToRotation(kForward, f);
    const Vec3 u = cross(f, right);
    // Columns: where x, y and z go.
    return quatOf({{{right.x, u.x, f.x}, {right.y, u.y, f.y}, {right.z, u.z, f.z}}});
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = normalized(from);
    const Vec3 b = normalized(to);
    if (a == Vec3{} || b == Vec3{})
        return {};
    const float d = dot(a, b);
    if (d >= 1.0f - kTiny)
        return {};
    if (d <= -1.0f + kTiny) {
        // Half a turn about any axis square to a.
        Vec3 axis = cross(kRight, a);
        if (axis.length() < 1e-3f)
            axis = cross(kUp, a);
        return angleAxis(180.0f, axis);
    }
    const Vec3 axis = cross(a, b);
    return normalized(Quat{axis.x, axis.y, axis.z, 1.0f + d});
}

float angleBetween(const Quat& a, const Quat& b) {
    const float d = std::min(std::fabs(dot(normalized(a), normalized(b))), 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

}  // namespace keel::platform
