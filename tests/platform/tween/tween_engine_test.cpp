/*
 * Checks the tween engine from its easing curves up to the life of its handles. A test makes a
 * tween through the engine, mostly with a recorder that collects the values set, steps the world
 * by fixed frames and compares the whole list. Durations and frame times are mostly binary
 * fractions, so the lists can be compared exactly. Later groups cover callbacks that change tweens
 * during a step, handles that outlive their tween or world, and tweens bound to a scene object or
 * component, which must fall silent when that target is destroyed.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "tween_fixture.h"

namespace keel::platform {
namespace {

using testing::TweenFixture;
using Floats = std::vector<float>;

struct EaseCase {
    Ease ease;
    double t;
    double expected;
};

// The inputs are chosen so that the results are exact in binary and need no tolerance. OutQuad at
// 0.25, for example, is 1 - 0.75 * 0.75 = 0.4375.
TEST(EaseTest, BinaryExactValues) {
    const EaseCase cases[] = {
        {Ease::Linear, 0.25, 0.25},       {Ease::OutQuad, 0.25, 0.4375},
        {Ease::OutQuad, 0.5, 0.75},       {Ease::OutQuad, 0.75, 0.9375},
        {Ease::InQuad, 0.5, 0.25},        {Ease::InQuad, 0.25, 0.0625},
        {Ease::InOutQuad, 0.25, 0.125},   {Ease::InOutQuad, 0.75, 0.875},
        {Ease::InCubic, 0.5, 0.125},      {Ease::OutCubic, 0.5, 0.875},
        {Ease::InOutCubic, 0.25, 0.0625}, {Ease::InQuart, 0.5, 0.0625},
        {Ease::OutQuint, 0.5, 0.96875},   {Ease::InExpo, 0.5, 0.03125},
        {Ease::OutBounce, 0.5, 0.765625},
    };
    for (const EaseCase& c : cases)
        EXPECT_EQ(easeValue(c.ease, c.t), c.expected) << easeName(c.ease) << " at " << c.t;
}

// Time outside 0 to 1 is clamped and NaN counts as 0, so a bad time cannot produce a bad value.
// The cast from int requires the Ease values to run from 0 to kEaseCount - 1 without gaps.
TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < kEaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        EXPECT_EQ(easeValue(ease, 0), 0) << easeName(ease);
        EXPECT_EQ(easeValue(ease, 1), 1) << easeName(ease);
        EXPECT_EQ(easeValue(ease, -1), 0) << easeName(ease);
        EXPECT_EQ(easeValue(ease, 2), 1) << easeName(ease);
        EXPECT_EQ(easeValue(ease, std::nan("")), 0) << easeName(ease);
    }
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

class FloatTweenTest : public TweenFixture {};

// With no ease set, a quarter of the time gives 8 * 0.4375 = 3.5. The fourth frame reaches the
// end, and the fifth adds no value and no second completion.
TEST_F(FloatTweenTest, DefaultEaseIsOutQuadAndTheLastStepLandsOnTheEnd) {
    Floats values;
    int completed = 0;
    Tween tween = engine.to(0.0f, 8.0f, 1.0, recorder(values));
    tween.onComplete([&] { ++completed; });
    frames(3, 0.25);
    EXPECT_EQ(values, (Floats{3.5f, 6.0f, 7.5f}));
    EXPECT_TRUE(tween.alive());
    EXPECT_EQ(completed, 0);
    frames(2, 0.25);
    EXPECT_EQ(values, (Floats{3.5f, 6.0f, 7.5f, 8.0f}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.alive());
    EXPECT_EQ(engine.liveCount(), 0u);
}

// Start plus difference, computed in floats, need not give back exactly 0.7f, so the last step has
// to hand over the end value itself.
TEST_F(FloatTweenTest, EndValueIsExactWhereArithmeticWouldRoundAway) {
    Floats values;
    engine.to(0.1f, 0.7f, 0.5, recorder(values)).setEase(Ease::InOutSine);
    frames(1, 0.5);
    EXPECT_EQ(values, (Floats{0.7f}));
}

// The first frame uses up the delay exactly, and that is when the getter runs. The range is
// therefore 3 to 5, moving 0.5 per frame; a read at creation would have begun at 1.
TEST_F(FloatTweenTest, GetterIsReadWhenTheTweenStarts) {
    float source = 1.0f;
    Floats values;
    engine.to([&] { return source; }, recorder(values), 5.0f, 1.0)
        .setDelay(0.25)
        .setEase(Ease::Linear);
    source = 3.0f;  // changed before the delay has run out
    frames(3, 0.25);
    EXPECT_EQ(values, (Floats{3.0f, 3.5f, 4.0f}));
}

struct DelayCase {
    double delay;
    double dt;
    Floats expected;  // linear 0 -> 4 over 1 s, four frames
};

// Time left over in the frame that ends the delay goes to the tween. With a delay of 0.375 the
// second frame reaches 0.5, so 0.125 s is already played and the first value is 0.5. The waiting
// frame before it sets nothing.
TEST_F(FloatTweenTest, DelayHoldsTheStartAndCarriesTheRestOfTheFrame) {
    const DelayCase cases[] = {
        {0.0, 0.25, {1, 2, 3, 4}},
        {0.5, 0.25, {0, 1, 2}},  // starts at 0 in the frame its delay runs out
        {0.375, 0.25, {0.5f, 1.5f, 2.5f}},
        {0.25, 0.5, {1, 3, 4}},
    };
    for (const DelayCase& c : cases) {
        Floats values;
        int started = 0;
        engine.to(0.0f, 4.0f, 1.0, recorder(values))
            .setEase(Ease::Linear)
            .setDelay(c.delay)
            .onStart([&] { ++started; });
        frames(4, c.dt);
        EXPECT_EQ(values, c.expected) << "delay " << c.delay << " dt " << c.dt;
        EXPECT_EQ(started, values.empty() ? 0 : 1);
        // The second and third cases are unfinished after four frames. They must go before values
        // and started leave scope, or the next case's frames would step tweens that still refer to
        // them.
        engine.killAll();
    }
}

struct LoopCase {
    LoopType type;
    Floats expected;  // linear 0 -> 4 over 1 s, two loops, dt 0.5
};

// The second frame lands on the loop boundary. Restart already shows the start of the new pass
// there, 0 instead of 4, while the last pass does end on 4. Incremental adds the first loop's
// distance to the second. The step callback counts the final loop too, hence two.
TEST_F(FloatTweenTest, LoopsRestartYoyoAndIncremental) {
    const LoopCase cases[] = {
        {LoopType::Restart, {2, 0, 2, 4}},
        {LoopType::Yoyo, {2, 4, 2, 0}},
        {LoopType::Incremental, {2, 4, 6, 8}},
    };
    for (const LoopCase& c : cases) {
        Floats values;
        int steps = 0;
        int completed = 0;
        Tween tween = engine.to(0.0f, 4.0f, 1.0, recorder(values))
                          .setEase(Ease::Linear)
                          .setLoops(2, c.type)
                          .onStepComplete([&] { ++steps; })
                          .onComplete([&] { ++completed; });
        frames(5, 0.5);
        EXPECT_EQ(values, c.expected) << static_cast<int>(c.type);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(tween.alive());
    }
}

// The way back replays the same curve in reverse, so 1.5 s mirrors 0.5 s and gives 16 * 0.75 = 12.
// Easing the return as a fresh tween from 16 to 0 would give 4.
TEST_F(FloatTweenTest, YoyoEasesBackwardInTime) {
    Floats values;
    engine.to(0.0f, 16.0f, 1.0, recorder(values)).setLoops(2, LoopType::Yoyo);
    frames(4, 0.5);
    // OutQuad at 0.5 is 0.75 going out and coming back.
    EXPECT_EQ(values, (Floats{12, 16, 12, 0}));
}

TEST_F(FloatTweenTest, EndlessLoopsRunUntilKilled) {
    Floats values;
    int completed = 0;
    Tween tween = engine.to(0.0f, 4.0f, 0.5, recorder(values))
                      .setEase(Ease::Linear)
                      .setLoops(-1, LoopType::Yoyo)
                      .onComplete([&] { ++completed; });
    frames(8, 0.25);
    EXPECT_EQ(values, (Floats{2, 4, 2, 0, 2, 4, 2, 0}));
    EXPECT_TRUE(tween.alive());
    EXPECT_EQ(tween.completedLoops(), 4);
    // Four loops are done, so the fifth runs forward and completes at 4, not at 0. An endless
    // tween calls onComplete only because it is completed by hand.
    tween.complete();  // the end of the loop it is in
    EXPECT_EQ(values.back(), 4.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.alive());
}

// onKill runs for both kinds of kill, onComplete just for kill(true). The counters carry on from
// the first tween to the second, so killed ends at 2 and completed at 1.
TEST_F(FloatTweenTest, KillWithAndWithoutCompleting) {
    Floats values;
    int completed = 0;
    int killed = 0;
    Tween plain = engine.to(0.0f, 4.0f, 1.0, recorder(values))
                      .setEase(Ease::Linear)
                      .onComplete([&] { ++completed; })
                      .onKill([&] { ++killed; });
    frames(1, 0.25);
    plain.kill();
    frames(4, 0.25);
    EXPECT_EQ(values, (Floats{1}));
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(plain.alive());
    plain.kill(true);  // dead: nothing happens
    EXPECT_EQ(killed, 1);

    values.clear();
    Tween completing = engine.to(0.0f, 4.0f, 1.0, recorder(values))
                           .setDelay(5)
                           .onComplete([&] { ++completed; })
                           .onKill([&] { ++killed; });
    frames(1, 0.25);
    completing.kill(true);  // before its start: it starts and ends at once
    EXPECT_EQ(values, (Floats{4}));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 2);
    EXPECT_FALSE(completing.alive());
}

// Endless loops of no length would never finish, so such a duration overrides the loop count: the
// first step sets the end value and completes once. Negative and NaN durations are treated like
// zero.
TEST_F(FloatTweenTest, ZeroAndHostileDurationsEndOnTheFirstStep) {
    for (double duration : {0.0, -1.0, std::nan("")}) {
        Floats values;
        int completed = 0;
        engine.to(1.0f, 2.0f, duration, recorder(values)).setLoops(-1).onComplete([&] {
            ++completed;
        });
        frames(2, 0.25);
        EXPECT_EQ(values, (Floats{2})) << duration;
        EXPECT_EQ(completed, 1);
    }
}

// Paused time is lost, not caught up. After two paused frames the next value is 2, where a
// catch-up would have reached 4.
TEST_F(FloatTweenTest, PauseAndPlay) {
    Floats values;
    Tween tween = engine.to(0.0f, 4.0f, 1.0, recorder(values)).setEase(Ease::Linear);
    frames(1, 0.25);
    tween.pause();
    EXPECT_FALSE(tween.isPlaying());
    frames(2, 0.25);
    tween.play();
    frames(1, 0.25);
    EXPECT_EQ(values, (Floats{1, 2}));
}

// At half speed a 0.25 s frame is 0.125 s of scaled time, which moves the value by 0.5. The
// unscaled tween still gets the full frame and moves by 1.
TEST_F(FloatTweenTest, ScaledTimeByDefaultUnscaledOnRequest) {
    Floats scaled;
    Floats unscaled;
    engine.to(0.0f, 4.0f, 1.0, recorder(scaled)).setEase(Ease::Linear);
    engine.to(0.0f, 4.0f, 1.0, recorder(unscaled)).setEase(Ease::Linear).setUnscaled();
    world.clock().timeScale = 0.5;
    frames(2, 0.25);
    EXPECT_EQ(scaled, (Floats{0.5f, 1.0f}));
    EXPECT_EQ(unscaled, (Floats{1, 2}));
}

// The second tween is made while the engine is stepping. It waits for the next frame, so it gets
// none of the time that had passed before it existed.
TEST_F(FloatTweenTest, TweensMadeInAStepRunFromTheNext) {
    Floats first;
    Floats second;
    Tween tween = engine.to(0.0f, 4.0f, 0.5, recorder(first)).setEase(Ease::Linear);
    tween.onComplete([&] { engine.to(0.0f, 4.0f, 0.5, recorder(second)).setEase(Ease::Linear); });
    frames(2, 0.25);
    EXPECT_EQ(first, (Floats{2, 4}));
    EXPECT_TRUE(second.empty());
    frames(2, 0.25);
    EXPECT_EQ(second, (Floats{2, 4}));
}

// The setter runs before onUpdate, so the value 2 is recorded in the very step that kills the
// tween. Nothing follows it, not even the completion.
TEST_F(FloatTweenTest, ACallbackKillsItsOwnTween) {
    Floats values;
    int updates = 0;
    int completed = 0;
    Tween tween = engine.to(0.0f, 4.0f, 1.0, recorder(values)).setEase(Ease::Linear);
    tween.onUpdate([&] {
        if (++updates == 2)
            tween.kill();
    });
    tween.onComplete([&] { ++completed; });
    frames(5, 0.25);
    EXPECT_EQ(values, (Floats{1, 2}));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(tween.alive());
}

TEST_F(FloatTweenTest, ACallbackKillsAnotherTweenLaterInTheStep) {
    Floats other;
    Tween second;
    // The lambda holds a reference to second, which is assigned on the next line. This tween is
    // made first and steps first, so its kill comes before second has set a value in the same
    // step.
    engine.to(0.0f, 1.0f, 1.0, [](float) {}).onUpdate([&] { second.kill(); });
    second = engine.to(0.0f, 4.0f, 1.0, recorder(other));
    frames(2, 0.25);
    EXPECT_TRUE(other.empty());
    EXPECT_FALSE(second.alive());
}

// The message is logged once over two frames, so the failing setter is not tried again, and the
// tween after it in the step still runs in both.
TEST_F(FloatTweenTest, AnExceptionInASetterIsLoggedAndEndsThatTweenOnly) {
    Floats values;
    engine.to(0.0f, 1.0f, 1.0, [](float) { throw std::runtime_error("boom"); });
    engine.to(0.0f, 4.0f, 1.0, recorder(values)).setEase(Ease::Linear);
    frames(2, 0.25);
    EXPECT_EQ(log.count("tween failed: boom"), 1);
    EXPECT_EQ(values, (Floats{1, 2}));
}

// An old handle must not match a newer tween, even if the engine reuses the storage. The frames
// between the two let the first tween finish, and killing through its handle leaves the second
// alone.
TEST_F(FloatTweenTest, HandlesOfReusedSlotsStayDead) {
    Tween first = engine.to(0.0f, 1.0f, 0.25, [](float) {});
    frames(2, 0.25);
    Tween second = engine.to(0.0f, 1.0f, 1.0, [](float) {});
    EXPECT_FALSE(first.alive());
    EXPECT_TRUE(second.alive());
    EXPECT_FALSE(first == second);
    first.kill();
    EXPECT_TRUE(second.alive());
    EXPECT_FALSE(Tween().alive());
}

// Made in Update, a tween steps in the same frame's tween phase, before LateUpdate.
TEST_F(FloatTweenTest, StepsBetweenUpdateAndLateUpdate) {
    struct Driver : Component {
        // A value of -1 means that no tween has set it yet. The first step writes 1, which keeps
        // Update from starting a second tween in the next frame.
        float value = -1;
        std::vector<float> seenLate;
        void Update() override {
            if (value < 0)
                TweenEngine::of(world())
                    .to(0.0f, 4.0f, 1.0, [this](float v) { value = v; })
                    .setEase(Ease::Linear);
        }
        void LateUpdate() override { seenLate.push_back(value); }
    };
    auto& driver = world.createObject("driver").addComponent<Driver>();
    frames(2, 0.25);
    // If the tween waited for the next frame, the first entry would be -1.
    EXPECT_EQ(driver.seenLate, (Floats{1, 2}));
}

// The handle is declared outside the block, so it outlives the world and its engine. Using it
// afterwards must not reach the destroyed engine: kill and the setters do nothing, chaining still
// works, and the duration reads as 0.
TEST(TweenEngineTest, HandlesDieWithTheirWorld) {
    Tween tween;
    {
        World world;
        tween = TweenEngine::of(world).to(0.0f, 1.0f, 1.0, [](float) {});
        EXPECT_TRUE(tween.alive());
        EXPECT_EQ(&TweenEngine::of(world), &TweenEngine::of(world));
    }
    EXPECT_FALSE(tween.alive());
    tween.kill();
    tween.setEase(Ease::Linear).onComplete([] {});
    EXPECT_EQ(tween.duration(), 0.0);
}

// ---- targets ---------------------------------------------------------------

class TargetTest : public TweenFixture {
protected:
    SceneObject& a = world.createObject("a");
    SceneObject& b = world.createObject("b");
};

TEST_F(TargetTest, LookupKillPauseAndPlayByTarget) {
    Floats onA;
    Floats onB;
    Tween a1 = engine.to(0.0f, 4.0f, 1.0, recorder(onA)).setEase(Ease::Linear).setTarget(&a);
    Tween a2 = engine.to(0.0f, 8.0f, 1.0, [](float) {}).setTarget(&a);
    Tween b1 = engine.to(0.0f, 4.0f, 1.0, recorder(onB)).setEase(Ease::Linear).setTarget(&b);
    engine.to(0.0f, 1.0f, 1.0, [](float) {});  // no target
    EXPECT_EQ(engine.tweensOf(&a), (std::vector<Tween>{a1, a2}));
    EXPECT_TRUE(engine.isTweening(&b));
    // pause() and play() return how many tweens they reached. The paused frame leaves a1 where it
    // was, while b1 goes on, which is why onB holds three values at the end.
    EXPECT_EQ(engine.pause(&a), 2);
    frames(1, 0.25);
    EXPECT_TRUE(onA.empty());
    EXPECT_EQ(engine.play(&a), 2);
    frames(1, 0.25);
    EXPECT_EQ(onA, (Floats{1}));

    int completed = 0;
    a2.onComplete([&] { ++completed; });
    // Killing with completion sends a1 from 1 to its end value 4 and runs the onComplete that a2
    // received while it was already playing.
    EXPECT_EQ(engine.kill(&a, true), 2);
    EXPECT_EQ(onA, (Floats{1, 4}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(a1.alive());
    EXPECT_FALSE(engine.isTweening(&a));
    EXPECT_TRUE(b1.alive());
    // A null target matches nothing, although a tween without a target is still running.
    EXPECT_EQ(engine.kill(nullptr), 0);
    frames(1, 0.25);
    EXPECT_EQ(onB, (Floats{1, 2, 3}));
}

// The tween is bound to a component, yet destroying the object that owns it is enough to end the
// tween. This matters because the setter writes through a reference to the component. Even onKill
// stays silent.
TEST_F(TargetTest, ATweenOfADestroyedTargetDiesWithoutCallingBack) {
    struct Probe : Component {
        float value = 0;
    };
    auto& probe = b.addComponent<Probe>();
    int calls = 0;
    Tween tween = engine
                      .to(0.0f, 4.0f, 1.0,
                          [&probe, &calls](float v) {
                              ++calls;
                              probe.value = v;
                          })
                      .setTarget(&probe)
                      .onUpdate([&] { ++calls; })
                      .onComplete([&] { ++calls; })
                      .onKill([&] { ++calls; });
    Tween onObject = engine.to(0.0f, 4.0f, 1.0, [&calls](float) { ++calls; }).setTarget(&a);
    frames(1, 0.25);
    // One frame makes three calls: the setter and onUpdate of the first tween, and the setter of
    // the second.
    EXPECT_EQ(calls, 3);
    // Destroyed during the frame, before the tween phase: no step reaches it.
    world.destroy(b);
    world.destroy(a);
    frames(1, 0.25);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(tween.alive());
    EXPECT_FALSE(onObject.alive());
    tween.kill(true);
    frames(2, 0.25);
    EXPECT_EQ(calls, 3);
}

// No frame passes between the destruction and complete(), so complete() has to notice the missing
// target itself instead of relying on the next step to remove the tween.
TEST_F(TargetTest, CompletingATweenOfAGoneTargetCallsNothing) {
    int calls = 0;
    Tween tween =
        engine.to(0.0f, 4.0f, 1.0, [&calls](float) { ++calls; }).setTarget(&a).onComplete([&] {
            ++calls;
        });
    world.destroy(a);
    tween.complete();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(tween.alive());
}

}  // namespace
}  // namespace keel::platform
