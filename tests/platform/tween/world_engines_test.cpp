#include <gtest/gtest.h>

#include <memory>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_engine.h"

namespace keel::platform {
namespace {

// What a World's tweens leave behind once it is gone.
struct FirstWorldTraces {
    std::weak_ptr<TweenEngine> engine;
    Tween plain;
    Tween targeted;
    int steps = 0;
};

// A World with two running tweens (one on a scene object), stepped once.
void runAndDestroyAWorld(FirstWorldTraces& traces) {
    World world;
    SceneObject& object = world.createObject("tweened");
    TweenEngine& engine = TweenEngine::of(world);
    traces.engine = engine.weak_from_this();
    traces.plain = engine.to(0.0f, 1.0f, 1.0, [&traces](float) { ++traces.steps; });
    traces.targeted = engine.to(0.0f, 1.0f, 1.0, [&traces](float) { ++traces.steps; });
    traces.targeted.setTarget(&object);
    world.step(0.125);
    ASSERT_EQ(traces.steps, 2);
}

// Worlds made and destroyed in turn (the second may well take the first's
// address): each gets an engine of its own, and nothing of the first's
// tweens is reached again.
TEST(WorldEngines, EachWorldInTurnHasItsOwnEngineAndNothingOfTheFirstSurvives) {
    CapturingLogSink log;
    FirstWorldTraces first;
    runAndDestroyAWorld(first);
    EXPECT_TRUE(first.engine.expired());
    EXPECT_FALSE(first.plain.alive());
    EXPECT_FALSE(first.targeted.alive());

    {
        World second;
        EXPECT_EQ(second.findService<TweenEngine>(), nullptr);
        TweenEngine& engine = TweenEngine::of(second);
        EXPECT_EQ(engine.liveCount(), 0u);
        int secondSteps = 0;
        engine.to(0.0f, 1.0f, 1.0, [&secondSteps](float) { ++secondSteps; });
        second.step(0.125);
        second.step(0.125);
        EXPECT_EQ(secondSteps, 2);
        EXPECT_EQ(first.steps, 2);
        // Calls on the first World's handles reach nothing.
        first.plain.kill(true);
        first.targeted.setDelay(1).onComplete([&first] { ++first.steps; });
        second.step(0.125);
        EXPECT_EQ(first.steps, 2);
        EXPECT_EQ(engine.liveCount(), 1u);
    }
    EXPECT_TRUE(log.errors().empty());
}

// Two Worlds alive at once: each step runs only its own World's tweens.
TEST(WorldEngines, LiveWorldsStepOnlyTheirOwnTweens) {
    World a;
    World b;
    int stepsA = 0;
    int stepsB = 0;
    TweenEngine::of(a).to(0.0f, 1.0f, 1.0, [&stepsA](float) { ++stepsA; });
    TweenEngine::of(b).to(0.0f, 1.0f, 1.0, [&stepsB](float) { ++stepsB; });
    EXPECT_NE(&TweenEngine::of(a), &TweenEngine::of(b));
    a.step(0.125);
    a.step(0.125);
    b.step(0.125);
    EXPECT_EQ(stepsA, 2);
    EXPECT_EQ(stepsB, 1);
}

}  // namespace
}  // namespace keel::platform
