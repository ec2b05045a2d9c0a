#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keel::platform {
namespace {

constexpr double kPi = std::numbers::pi;

double outBounce(double t) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// Elastic oscillation of amplitude a and period p around the end value.
double outElastic(double t, double a, double p) {
    double s;
    if (a < 1) {
        a = 1;
        s = p / 4;
    } else {
        s = p / (2 * kPi) * std::asin(1 / a);
    }
    return a * std::pow(2, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}

double inOutPower(double t, int power) {
    if (t < 0.5)
        return std::pow(2, power - 1) * std::pow(t, power);
    return 1 - std::pow(-2 * t + 2, power) / 2;
}

double evaluate(Ease ease, double t, double overshoot, double period) {
    const double c1 = overshoot;
    const double c2 = overshoot * 1.525;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5 ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3);
        case Ease::InOutCubic:
            return inOutPower(t, 3);
        case Ease::InQuart:
            return std::pow(t, 4);
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4);
        case Ease::InOutQuart:
            return inOutPower(t, 4);
        case Ease::InQuint:
            return std::pow(t, 5);
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5);
        case Ease::InOutQuint:
            return inOutPower(t, 5);
        case Ease::InExpo:
            return std::pow(2, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                           : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InBack:
            return (c1 + 1) * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + (c1 + 1) * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
        case Ease::InOutBack:
            return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                           : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            return 1 - outElastic(1 - t, overshoot, period > 0 ? period : 0.3);
        case Ease::OutElastic:
            return outElastic(t, overshoot, period > 0 ? period : 0.3);
        case Ease::InOutElastic: {
            const double p = period > 0 ? period : 0.45;
            return t < 0.5 ? (1 - outElastic(1 - 2 * t, overshoot, p)) / 2
                           : (outElastic(2 * t - 1, overshoot, p) + 1) / 2;
        }
        case Ease::InBounce:
            return 1 - outBounce(1 - t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5 ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    return t;
}

}  // namespace

double easeValue(Ease ease, double t, double overshoot, double period) {
    if (!(t > 0))  // also NaN
        return 0;
    if (t >= 1)
        return 1;
    const double value = evaluate(ease, t, overshoot, period);
    return std::isfinite(value) ? value : t;
}

const char* easeName(Ease ease) {
    static constexpr const char* kNames[kEaseCount] = {
        "Linear",     "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
        "InOutQuad",  "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
        "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
        "InOutExpo",  "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
        "InOutBack",  "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
        "InOutBounce"};
    const int index = static_cast<int>(ease);
    return index >= 0 && index < kEaseCount ? kNames[index] : "Linear";
}

}  // namespace keel::platform
