/*
 * Draws bytes, integers and floats from one shared engine state, so the results after seeding
 * depend on the order of calls.
 */
#include "platform/random/random.h"

namespace keel::platform {

Random& Random::shared() {
    static Random random;
    return random;
}

std::uint8_t Random::byte() {
    return static_cast<std::uint8_t>(engine_() & 0xFFu);
}

int Random::range(int minInclusive, int maxExclusive) {
    // An empty range returns without a draw, leaving the engine state as it was.
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // The distribution includes its upper bound, hence the minus one: range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<long long> dist(minInclusive,
                                                  static_cast<long long>(maxExclusive) - 1);
    return static_cast<int>(dist(engine_));
}

float Random::value() {
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    return dist(engine_);
}

float Random::range(float min, float max) {
    return min + value() * (max - min);
}

}  // namespace keel::platform
