#pragma once

#include <cstdint>
#include <random>

namespace keel::platform {

// The platform's shared pseudo-random source. Tests seed it for repeatable runs.
class Random {
public:
    static Random& shared();

    void seed(std::uint64_t value) { engine_.seed(value); }
    std::uint8_t byte();
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Uniform float in [0, 1).
    float value();
    // Uniform float from min to max: min + value() * (max - min).
    float range(float min, float max);

private:
    std::mt19937_64 engine_{std::random_device{}()};
};

}  // namespace keel::platform
