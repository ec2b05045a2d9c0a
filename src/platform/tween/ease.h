#pragma once

namespace keel::platform {

// How a tween's progress through one loop maps to the share of the way from
// its start value to its end value. OutQuad is every tween's default.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Back eases: how far they overshoot. Elastic eases: the amplitude.
inline constexpr double kDefaultOvershoot = 1.70158;
// Elastic eases: the period (0: 0.3 of the loop, or 0.45 for InOutElastic).
inline constexpr double kDefaultPeriod = 0.0;

// The eased share for t in [0, 1] (t is clamped). Every ease gives exactly 0
// at 0 and exactly 1 at 1.
double easeValue(Ease ease, double t, double overshoot = kDefaultOvershoot,
                 double period = kDefaultPeriod);

// Ease names as scripts see them ("OutQuad"); kEaseCount values from Linear on.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
const char* easeName(Ease ease);

}  // namespace keel::platform
