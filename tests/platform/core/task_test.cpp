/*
 * Runs small coroutines as tasks owned by a component and compares the journal they write with the
 * expected order of steps. startTask runs a task up to its first wait, and each world.step then
 * resumes those whose wait is over. The tests cover the kinds of wait, tasks awaiting other tasks,
 * and the ways a task ends early: its object deactivated or destroyed, or an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

using Journal = std::vector<std::string>;

class Owner : public Component {};

// The test sets done by hand to choose the frame in which the awaited operation ends.
class FakeOperation : public AsyncOperation {
public:
    bool done = false;
    bool isDone() const override { return done; }
};

// The coroutine keeps a reference to the journal, so the journal must outlive the task. With n = 2
// it writes begin, frame, frame, end; with n = 0 it never waits.
Task waitFrames(Journal& j, int n) {
    j.push_back("begin");
    for (int i = 0; i < n; ++i) {
        co_await NextFrame{};
        j.push_back("frame");
    }
    j.push_back("end");
}

Task waitScaled(Journal& j, double s) {
    co_await Seconds{s};
    j.push_back("scaled");
}

Task waitReal(Journal& j, double s) {
    co_await RealSeconds{s};
    j.push_back("real");
}

Task child(Journal& j) {
    j.push_back("child-first-step");
    co_await NextFrame{};
    j.push_back("child-end");
}

Task parent(Journal& j) {
    j.push_back("parent-before");
    co_await child(j);
    j.push_back("parent-after");
}

Task immediateChild(Journal& j) {
    j.push_back("immediate");
    // Makes this function a coroutine although it never waits; without it, it would be a plain
    // function that returns no Task.
    co_return;
}

Task parentOfImmediate(Journal& j) {
    co_await immediateChild(j);
    j.push_back("parent-after");
}

Task waitOperation(Journal& j, const AsyncOperation& op) {
    co_await op;
    j.push_back("op-done");
}

Task throwing() {
    // Waiting first moves the throw into a later world.step, away from the startTask call.
    co_await NextFrame{};
    throw std::runtime_error("task broke");
}

Task childThrows() {
    co_await throwing();
}

// The order of the members matters: object needs world, and owner needs object. The journal comes
// first and so is destroyed last, after the world and any task still writing to it.
struct TaskTest : ::testing::Test {
    Journal journal;
    World world;
    SceneObject& object = world.createObject("owner");
    Owner& owner = object.addComponent<Owner>();
};

TEST_F(TaskTest, FirstStepRunsInsideStartAndEachWaitTakesOneFrame) {
    TaskId id = world.startTask(owner, waitFrames(journal, 2));
    EXPECT_EQ(journal, (Journal{"begin"}));
    EXPECT_TRUE(world.tasks().running(id));
    world.step(0.25);
    EXPECT_EQ(journal, (Journal{"begin", "frame"}));
    world.step(0.25);
    // The last "frame" and "end" share a step, as no wait lies between them.
    EXPECT_EQ(journal, (Journal{"begin", "frame", "frame", "end"}));
    EXPECT_FALSE(world.tasks().running(id));
    EXPECT_EQ(world.tasks().count(), 0u);
}

TEST_F(TaskTest, TaskEndingInFirstStepReturnsNoId) {
    // An id of 0 means that no task is left to follow.
    EXPECT_EQ(world.startTask(owner, waitFrames(journal, 0)), 0u);
    EXPECT_EQ(journal, (Journal{"begin", "end"}));
}

TEST_F(TaskTest, SecondsFollowScaledTimeAndRealSecondsUnscaled) {
    // Each step of 0.25 now counts as 0.125 of scaled time, so the 0.5 real seconds are over after
    // two steps and the 0.5 scaled seconds after four.
    world.clock().timeScale = 0.5;
    world.startTask(owner, waitScaled(journal, 0.5));
    world.startTask(owner, waitReal(journal, 0.5));
    world.step(0.25);
    EXPECT_TRUE(journal.empty());
    world.step(0.25);
    EXPECT_EQ(journal, (Journal{"real"}));
    world.step(0.25);
    world.step(0.25);
    EXPECT_EQ(journal, (Journal{"real", "scaled"}));
}

TEST_F(TaskTest, ZeroSecondsStillWaitsOneFrame) {
    world.startTask(owner, waitScaled(journal, 0.0));
    EXPECT_TRUE(journal.empty());
    world.step(0.25);
    EXPECT_EQ(journal, (Journal{"scaled"}));
}

TEST_F(TaskTest, ChildRunsFirstStepAtOnceAndParentResumesInTheFrameChildEnds) {
    world.startTask(owner, parent(journal));
    EXPECT_EQ(journal, (Journal{"parent-before", "child-first-step"}));
    world.step(0.25);
    // One step is enough for both: the parent goes on in the frame its child ends, without a wait
    // of its own.
    EXPECT_EQ(journal, (Journal{"parent-before", "child-first-step", "child-end", "parent-after"}));
}

TEST_F(TaskTest, ChildThatEndsAtOnceLetsParentGoOnAtOnce) {
    world.startTask(owner, parentOfImmediate(journal));
    EXPECT_EQ(journal, (Journal{"immediate", "parent-after"}));
}

TEST_F(TaskTest, OperationIsPolledEachFrame) {
    // The task holds a reference to this local, so it must end before the test does, which it does
    // in the second step.
    FakeOperation op;
    world.startTask(owner, waitOperation(journal, op));
    world.step(0.25);
    EXPECT_TRUE(journal.empty());
    op.done = true;
    world.step(0.25);
    EXPECT_EQ(journal, (Journal{"op-done"}));
}

TEST_F(TaskTest, TaskDiesWhenOwnerObjectIsDeactivatedButNotWhenComponentIsDisabled) {
    TaskId id = world.startTask(owner, waitFrames(journal, 100));
    owner.setEnabled(false);
    world.step(0.25);
    EXPECT_TRUE(world.tasks().running(id));
    object.setActive(false);
    // Deactivating ends the task inside the call, with no step in between.
    EXPECT_FALSE(world.tasks().running(id));
    object.setActive(true);
    world.step(0.25);
    // The one "frame" is from the step before the deactivation; activating the object again
    // doesn't bring the task back.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "frame"), 1);
}

TEST_F(TaskTest, TaskDiesWithDestroyedOwnerFromTheDestroyCallOn) {
    TaskId id = world.startTask(owner, waitFrames(journal, 100));
    world.destroy(object);
    EXPECT_FALSE(world.tasks().running(id));
    world.step(0.25);
    EXPECT_EQ(journal, (Journal{"begin"}));
}

TEST_F(TaskTest, KillingAParentDestroysItsWaitingChild) {
    world.startTask(owner, parent(journal));
    world.destroy(object);
    // The child was due to resume in the first of these steps, so a surviving one would have
    // written "child-end".
    world.step(0.25);
    world.step(0.25);
    EXPECT_EQ(journal, (Journal{"parent-before", "child-first-step"}));
}

TEST_F(TaskTest, InactiveOwnerCannotStartATask) {
    CapturingLogSink log;
    object.setActive(false);
    EXPECT_EQ(world.startTask(owner, waitFrames(journal, 1)), 0u);
    // Calling waitFrames creates the coroutine but runs none of its body, so a refused task
    // doesn't even write "begin".
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(TaskTest, ExceptionInATaskOrItsChildIsLoggedAndEndsIt) {
    CapturingLogSink log;
    world.startTask(owner, throwing());
    world.startTask(owner, childThrows());
    world.step(0.25);
    // The exception in the awaited child passes through its parent and is logged once for the
    // started task, so the count is 2, not 3.
    EXPECT_EQ(log.count("task failed: task broke"), 2);
    EXPECT_EQ(world.tasks().count(), 0u);
}

TEST_F(TaskTest, TaskStartedDuringTaskPhaseWaitsForTheNextFrame) {
    Journal inner;
    // The lambda has a name because the coroutine reaches its captures through the lambda object,
    // which must outlive the task; a temporary would be gone by the first resume.
    auto starter = [&]() -> Task {
        co_await NextFrame{};
        world.startTask(owner, waitFrames(inner, 1));
    };
    world.startTask(owner, starter());
    world.step(0.25);
    // The new task takes its first step inside startTask, but its NextFrame isn't met by the frame
    // already running.
    EXPECT_EQ(inner, (Journal{"begin"}));
    world.step(0.25);
    EXPECT_EQ(inner, (Journal{"begin", "frame", "end"}));
}

TEST_F(TaskTest, TaskMayDeactivateItsOwnObject) {
    auto selfStop = [&]() -> Task {
        co_await NextFrame{};
        // The task that is running isn't cut off here: it goes on to its next co_await and is
        // dropped there, so "never" isn't written.
        object.setActive(false);
        journal.push_back("after-deactivate");
        co_await NextFrame{};
        journal.push_back("never");
    };
    world.startTask(owner, selfStop());
    world.step(0.25);
    world.step(0.25);
    EXPECT_EQ(journal, (Journal{"after-deactivate"}));
    EXPECT_EQ(world.tasks().count(), 0u);
}

}  // namespace
}  // namespace keel::platform
