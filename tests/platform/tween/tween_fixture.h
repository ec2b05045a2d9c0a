#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_engine.h"

namespace keel::platform::testing {

// A world and its tween engine, stepped by hand with binary-exact frame times.
class TweenFixture : public ::testing::Test {
protected:
    void frames(int count, double dt) {
        for (int i = 0; i < count; ++i)
            world.step(dt);
    }

    // A setter that records every value it receives.
    TweenEngine::FloatSetter recorder(std::vector<float>& into) {
        return [&into](float v) { into.push_back(v); };
    }

    CapturingLogSink log;
    World world;
    TweenEngine& engine = TweenEngine::of(world);
};

}  // namespace keel::platform::testing
