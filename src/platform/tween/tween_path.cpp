/*
 * Samples a path into a polyline and finds points on it by distance travelled. The constructor
 * fills samples_ and distance_ in parallel, one running length for each sample, and at() searches
 * distance_ to interpolate between two neighbouring samples. Sums run in double through D3 and are
 * narrowed to float only in the result. orientAlong() is separate and turns a direction into a
 * rotation.
 */
#include "platform/tween/tween_path.h"

#include "platform/scene/rotation.h"

#include <algorithm>
#include <cmath>

namespace keel::platform {
namespace {

struct D3 {
    double x = 0, y = 0, z = 0;
};

D3 toD(const Vec3& v) {
    return {v.x, v.y, v.z};
}
D3 operator+(D3 a, D3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator-(D3 a, D3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator*(D3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double norm(D3 a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// Uniform Catmull-Rom between p1 and p2 at t in [0, 1].
D3 catmullRom(D3 p0, D3 p1, D3 p2, D3 p3, double t) {
    // Gives p1 at t = 0 and p2 at t = 1. Evenly spaced values stay linear: 0, 1, 2, 3 at t = 0.5
    // give (2 + 1 + 0 + 0) * 0.5 = 1.5.
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5;
}

}  // namespace

SampledPath::SampledPath(const std::vector<Vec3>& points, PathType type, int resolution)
    : first_(points.front()), last_(points.back()) {
    // A single point gives no segments, so the path has one sample and zero length.
    const std::size_t segments = points.size() - 1;
    std::size_t steps =
        type == PathType::Linear ? 1 : static_cast<std::size_t>(std::max(1, resolution));
    // 1000 segments at resolution 2000 would need 2,000,000 chords, above the 1,048,576 allowed,
    // so steps drops to 1048. The floor of 1 keeps each segment's end point in the samples.
    if (segments > 0 && segments * steps > kMaxChords)
        steps = std::max<std::size_t>(1, kMaxChords / segments);
    samples_.reserve(segments * steps + 1);
    samples_.push_back({first_.x, first_.y, first_.z});
    for (std::size_t i = 0; i < segments; ++i) {
        const D3 p1 = toD(points[i]);
        const D3 p2 = toD(points[i + 1]);
        // Missing neighbours at the ends are mirrored through the end points.
        const D3 p0 = i > 0 ? toD(points[i - 1]) : p1 * 2 - p2;
        // With only two points, 0 and 4, the mirrored neighbours are -4 and 8, so the curve stays
        // straight and evenly paced.
        const D3 p3 = i + 2 < points.size() ? toD(points[i + 2]) : p2 * 2 - p1;
        for (std::size_t k = 1; k <= steps; ++k) {
            // The last step takes p2 itself, so the polyline meets each given point without
            // rounding error.
            const D3 p = k == steps
                             ? p2
                             : catmullRom(p0, p1, p2, p3,
                                          static_cast<double>(k) / static_cast<double>(steps));
            samples_.push_back({p.x, p.y, p.z});
        }
    }
    distance_.reserve(samples_.size());
    // distance_ starts at 0 and never decreases, which the binary search in at() relies on.
    distance_.push_back(0);
    for (std::size_t i = 1; i < samples_.size(); ++i) {
        const Point& a = samples_[i - 1];
        const Point& b = samples_[i];
        length_ += norm(D3{b.x - a.x, b.y - a.y, b.z - a.z});
        distance_.push_back(length_);
    }
}

Vec3 SampledPath::at(double share) const {
    // Written as a negation so that NaN also lands here and gives the first point. A path of zero
    // length stays at its first point until share reaches 1.
    if (!(share > 0) || length_ <= 0)
        return share >= 1 ? last_ : first_;
    if (share >= 1)
        return last_;
    // With distances 0, 1, 3 and share 0.5 the target is 1.5, the search finds index 2, and f =
    // (1.5 - 1) / 2 = 0.25 of that chord.
    const double target = share * length_;
    // The first sample at or beyond the target distance (never the first).
    const auto found = std::lower_bound(distance_.begin() + 1, distance_.end(), target);
    const std::size_t i = found == distance_.end()
                              ? distance_.size() - 1
                              : static_cast<std::size_t>(found - distance_.begin());
    const double chord = distance_[i] - distance_[i - 1];
    // Repeated points make chords of zero length, which must not be divided by.
    const double f = chord > 0 ? (target - distance_[i - 1]) / chord : 1.0;
    const Point& a = samples_[i - 1];
    const Point& b = samples_[i];
    return {static_cast<float>(a.x + (b.x - a.x) * f), static_cast<float>(a.y + (b.y - a.y) * f),
            static_cast<float>(a.z + (b.z - a.z) * f)};
}

// Leaves out untouched when it returns false, so the caller can keep the rotation it has.
bool orientAlong(const Vec3& direction, PathMode mode, Quat& out) {
    constexpr float kTiny = 1e-12f;
    switch (mode) {
        case PathMode::TopDown2D: {
            const Vec3 flat{direction.x, 0, direction.z};
            // Compares squared lengths: 1e-12 stands for a length of 1e-6.
            if (flat.x * flat.x + flat.z * flat.z < kTiny)
                return false;
            out = lookRotation(flat);
            return true;
        }
        case PathMode::Sidescroller2D: {
            if (direction.x * direction.x + direction.y * direction.y < kTiny)
                return false;
            // A quaternion holds half the angle: direction (0, 1) is 90 degrees, so half is 45 and
            // out is about (0, 0, 0.707, 0.707).
            const double half = std::atan2(direction.y, direction.x) / 2;
            out = {0, 0, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half))};
            return true;
        }
        case PathMode::Ignore:
        case PathMode::Full3D:
            break;
    }
    if (direction.x * direction.x + direction.y * direction.y + direction.z * direction.z < kTiny)
        return false;
    out = lookRotation(direction);
    return true;
}

}  // namespace keel::platform
