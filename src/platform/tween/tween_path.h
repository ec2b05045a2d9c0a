#pragma once

#include <cstddef>
#include <vector>

#include "platform/scene/math.h"

namespace keel::platform {

enum class PathType { Linear, CatmullRom };
// How a path tween turns its object when it orients it along the path: Full3D
// (and Ignore) turn freely, TopDown2D only about the up (y) axis, Sidescroller2D
// only about the z axis, with the object's x axis along the path.
enum class PathMode { Ignore, Full3D, TopDown2D, Sidescroller2D };

// A path through points, sampled into a polyline of short chords and travelled
// by distance along it, so that equal shares of progress cover equal lengths:
// a straight path is travelled exactly linearly (the sums run in double
// precision), and share 1 gives the last point exactly.
class SampledPath {
public:
    // At most this many chords in all; a finer resolution is lowered to fit.
    static constexpr std::size_t kMaxChords = 1u << 20;

    SampledPath() = default;
    // points: at least one. resolution: chords per segment between two points
    // for Catmull-Rom (at least 1); a linear path uses one chord per segment.
    SampledPath(const std::vector<Vec3>& points, PathType type, int resolution);

    // The point at share s of the length (clamped to [0, 1]).
    Vec3 at(double share) const;
    double length() const { return length_; }
    const Vec3& first() const { return first_; }
    const Vec3& last() const { return last_; }

private:
    struct Point {
        double x = 0, y = 0, z = 0;
    };

    std::vector<Point> samples_;
    std::vector<double> distance_;  // along the polyline to each sample
    double length_ = 0;
    Vec3 first_;
    Vec3 last_;
};

// The local rotation that orients an object along direction under the mode;
// false when the direction has no usable length under the mode.
bool orientAlong(const Vec3& direction, PathMode mode, Quat& out);

}  // namespace keel::platform
