/*
 * Plays tweens, gaps and callbacks on the common timeline of a sequence and checks what happens in
 * which frame. Parts write to a shared event log, and frame() empties it, steps the world and
 * returns the new entries, so the expected lists fix order as well as timing. The tests cover how
 * a timeline is put together, how it loops, how it is killed or completed early, and which parts
 * it refuses.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "tween_fixture.h"

namespace keel::platform {
namespace {

using Events = std::vector<std::string>;

class SequenceTest : public testing::TweenFixture {
protected:
    // A linear float tween that logs "name=value" per step.
    Tween logged(const std::string& name, float to, double duration) {
        // The value is cut to an int for the log, so the tests pick ranges and frame times that
        // land on whole numbers.
        return engine
            .to(0.0f, to, duration,
                [this, name](float v) {
                    events.push_back(name + "=" + std::to_string(static_cast<int>(v)));
                })
            .setEase(Ease::Linear);
    }
    TweenCallback mark(const std::string& name) {
        // The name is captured by value because the callback runs long after mark() has returned.
        return [this, name] { events.push_back(name); };
    }
    // Steps one frame and returns what it logged.
    Events frame(double dt = 0.25) {
        // Clearing first limits the result to this frame. Code that logs outside a frame, such as
        // complete(), has to clear events itself.
        events.clear();
        world.step(dt);
        return events;
    }

    Events events;
};

// The timeline is a from 0 to 1, a gap to 1.5, then b to 2.5. The callback inserted at 0.75 adds
// no length. The sixth frame lands on 1.5 and already logs b=0, since a part whose start is
// reached exactly begins in that frame.
TEST_F(SequenceTest, AppendIntervalCallbacksInOrderAndTime) {
    Tween a = logged("a", 4, 1).onComplete(mark("a done"));
    Tween b = logged("b", 8, 1);
    Tween seq = engine.sequence();
    seq.append(a)
        .appendInterval(0.5)
        .append(b)
        .appendCallback(mark("end"))
        .insertCallback(0.75, mark("at 0.75"));
    seq.onComplete(mark("seq done"));
    EXPECT_EQ(seq.duration(), 2.5);
    EXPECT_EQ(frame(), (Events{"a=1"}));
    EXPECT_EQ(frame(), (Events{"a=2"}));
    EXPECT_EQ(frame(), (Events{"a=3", "at 0.75"}));
    EXPECT_EQ(frame(), (Events{"a=4", "a done"}));
    EXPECT_EQ(frame(), (Events{}));
    EXPECT_EQ(frame(), (Events{"b=0"}));
    EXPECT_EQ(frame(), (Events{"b=2"}));
    EXPECT_EQ(frame(), (Events{"b=4"}));
    EXPECT_EQ(frame(), (Events{"b=6"}));
    EXPECT_EQ(frame(), (Events{"b=8", "end", "seq done"}));
    EXPECT_FALSE(seq.alive());
    EXPECT_FALSE(a.alive());
    EXPECT_EQ(engine.liveCount(), 0u);
}

TEST_F(SequenceTest, JoinInsertAndPrepend) {
    Tween seq = engine.sequence();
    // insert() takes a time on the timeline as it is then, so c goes to 0.5. The later prepend()
    // moves everything back by 0.5: a and b run from 0.5 to 1.5 and c from 1.0 to 1.5.
    seq.append(logged("a", 4, 1)).join(logged("b", 8, 1)).insert(0.5, logged("c", 2, 0.5));
    seq.prepend(logged("p", 2, 0.5));
    EXPECT_EQ(seq.duration(), 1.5);
    EXPECT_EQ(frame(), (Events{"p=1"}));
    EXPECT_EQ(frame(), (Events{"p=2", "a=0", "b=0"}));
    EXPECT_EQ(frame(), (Events{"a=1", "b=2"}));
    EXPECT_EQ(frame(), (Events{"a=2", "b=4", "c=0"}));
    EXPECT_EQ(frame(), (Events{"a=3", "b=6", "c=1"}));
    EXPECT_EQ(frame(), (Events{"a=4", "b=8", "c=2"}));
}

TEST_F(SequenceTest, DelayAndLoopsOfParts) {
    Tween seq = engine.sequence();
    seq.append(logged("a", 2, 0.5).setDelay(0.25).setLoops(2, LoopType::Yoyo))
        .appendCallback(mark("end"));
    // The delay counts once, not per loop: 0.25 + 2 * 0.5 = 1.25.
    EXPECT_EQ(seq.duration(), 1.25);
    EXPECT_EQ(frame(), (Events{"a=0"}));
    EXPECT_EQ(frame(), (Events{"a=1"}));
    EXPECT_EQ(frame(), (Events{"a=2"}));
    EXPECT_EQ(frame(), (Events{"a=1"}));
    EXPECT_EQ(frame(), (Events{"a=0", "end"}));
}

TEST_F(SequenceTest, RestartLoopsRewindAndRepeatCallbacks) {
    Tween seq = engine.sequence();
    seq.appendCallback(mark("start")).append(logged("a", 2, 0.5)).setLoops(2);
    // In the second frame "pass" comes last, after the next pass has been rewound and started. The
    // final pass has no successor, so a stays at 2 there.
    seq.onStepComplete(mark("pass"));
    EXPECT_EQ(frame(), (Events{"start", "a=1"}));
    // The new pass rewinds its parts, then plays from its start.
    EXPECT_EQ(frame(), (Events{"a=2", "a=0", "start", "a=0", "pass"}));
    EXPECT_EQ(frame(), (Events{"a=1"}));
    EXPECT_EQ(frame(), (Events{"a=2", "pass"}));
    EXPECT_FALSE(seq.alive());
}

// Going backward the parts run in reverse order: b returns to 0 by 1.5 s, then a by 2.0 s. Loop
// ends do not log the turning value a second time.
TEST_F(SequenceTest, YoyoLoopsPlayBackward) {
    Tween seq = engine.sequence();
    seq.append(logged("a", 2, 0.5)).append(logged("b", 2, 0.5)).setLoops(2, LoopType::Yoyo);
    EXPECT_EQ(frame(0.5), (Events{"a=2", "b=0"}));  // b starts at 0.5
    EXPECT_EQ(frame(0.5), (Events{"b=2"}));
    EXPECT_EQ(frame(0.5), (Events{"b=0"}));
    EXPECT_EQ(frame(0.5), (Events{"a=0"}));
    EXPECT_FALSE(seq.alive());
}

TEST_F(SequenceTest, KillingTheSequenceEndsItsParts) {
    Tween a = logged("a", 4, 1);
    Tween seq = engine.sequence();
    seq.append(a);
    a.kill();  // parts go only with their sequence
    EXPECT_TRUE(a.alive());
    frame();
    seq.kill();
    EXPECT_FALSE(a.alive());
    EXPECT_EQ(frame(), (Events{}));
    EXPECT_EQ(engine.liveCount(), 0u);
}

// a goes from 1 straight to its end value, and the callbacks still run in timeline order before
// the sequence's own completion.
TEST_F(SequenceTest, CompletingTheSequenceRunsToItsEnd) {
    Tween seq = engine.sequence();
    seq.append(logged("a", 4, 1)).appendCallback(mark("end")).onComplete(mark("done"));
    frame();
    events.clear();
    seq.complete();
    EXPECT_EQ(events, (Events{"a=4", "end", "done"}));
}

// The callback sits at time 0, where a starts as well. The kill takes effect at once, so a logs
// nothing although the frame had 0.25 s left for it.
TEST_F(SequenceTest, ACallbackThatKillsTheSequenceStopsIt) {
    Tween seq = engine.sequence();
    seq.appendCallback([&] { seq.kill(); }).append(logged("a", 4, 1));
    EXPECT_EQ(frame(), (Events{}));
    EXPECT_FALSE(seq.alive());
}

// Refused as parts are a running tween, the sequence itself, another sequence, an empty handle and
// a tween that already has a sequence. Appending to a plain tween is a logic_error, and a sequence
// that has begun playing accepts no more parts.
TEST_F(SequenceTest, RefusedParts) {
    Tween started = logged("s", 1, 1);
    frame();
    Tween seq = engine.sequence();
    EXPECT_THROW(seq.append(started), std::invalid_argument);
    EXPECT_THROW(seq.append(seq), std::invalid_argument);
    EXPECT_THROW(seq.append(engine.sequence()), std::invalid_argument);
    EXPECT_THROW(seq.append(Tween()), std::invalid_argument);
    Tween part = logged("p", 1, 1);
    seq.append(part).appendInterval(5);
    EXPECT_THROW(engine.sequence().append(part), std::invalid_argument);
    EXPECT_THROW(started.append(logged("x", 1, 1)), std::logic_error);
    frame();
    EXPECT_THROW(seq.append(logged("late", 1, 1)), std::invalid_argument);
    // A dead sequence takes nothing and says nothing.
    seq.kill();
    EXPECT_NO_THROW(seq.append(logged("y", 1, 1)));
}

// A frame of 1 s would hold a billion passes of 1e-9 s. The number of passes per frame is capped,
// and reaching the cap must not end the sequence.
TEST_F(SequenceTest, AVeryShortEndlessSequenceDoesNotHoldTheFrame) {
    int calls = 0;
    Tween seq = engine.sequence();
    seq.appendCallback([&] { ++calls; }).appendInterval(1e-9).setLoops(-1);
    frame(1.0);
    EXPECT_LE(calls, 70);
    EXPECT_TRUE(seq.alive());
}

// The dead part keeps its place on the timeline: b still starts at 1.0 s and logs its first step
// in the fifth frame, rather than moving up when the object goes.
TEST_F(SequenceTest, APartWhoseTargetIsGoneIsSkipped) {
    SceneObject& object = world.createObject("o");
    Tween seq = engine.sequence();
    seq.append(logged("a", 4, 1).setTarget(&object)).append(logged("b", 4, 1));
    frame();
    world.destroy(object);
    EXPECT_EQ(frame(), (Events{}));
    frame();
    frame();
    EXPECT_EQ(frame(), (Events{"b=1"}));
}

}  // namespace
}  // namespace keel::platform
