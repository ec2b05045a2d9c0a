#pragma once

#include <cstdint>

namespace keel::platform {

// The frame clock: what a frame's code reads as the time. Advanced by World::step.
struct FrameClock {
    static constexpr double kFixedDeltaTime = 0.02;

    double deltaTime = 0.0;          // dt * timeScale
    double unscaledDeltaTime = 0.0;  // dt
    double time = 0.0;               // sum of scaled frame times
    double unscaledTime = 0.0;       // sum of frame times
    double timeScale = 1.0;
    std::uint64_t frameCount = 0;

    void advance(double dt) {
        unscaledDeltaTime = dt;
        deltaTime = dt * timeScale;
        time += deltaTime;
        unscaledTime += dt;
        ++frameCount;
    }
};

}  // namespace keel::platform
