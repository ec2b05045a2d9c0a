/*
 * Checks the World's frame loop and object lifetimes by what components write into a journal. Most
 * tests build a few objects, clear the journal to drop the setup calls, advance the World with
 * explicit time steps and compare the lines in order. Hooks on the recording component let a test
 * destroy, create, reparent or switch objects from inside a callback. Other tests read handles,
 * the clock or a capturing log instead, to check deferred destruction, time scaling and that a
 * throwing callback does not end the frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/task/async_pump.h"

namespace keel::platform {
namespace {

using Journal = std::vector<std::string>;

// Notes every callback into a shared journal as "name.Callback".
class Recorder : public Component {
public:
    // Keeps a reference to the journal, so the journal has to outlive the component and with it
    // the World that owns it.
    Recorder(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    std::string typeName() const override { return "Recorder"; }
    bool OnMessage(std::string_view method, std::string_view arg) override {
        // The method and its argument both go into the line: Hello with x on the component r reads
        // "r.msg:Hello(x)".
        note(std::string("msg:") + std::string(method) + "(" + std::string(arg) + ")");
        return true;
    }

    // Empty unless a test sets them, and tested before each call, since calling an empty
    // std::function throws.
    std::function<void()> onUpdate;
    std::function<void()> onEnable;
    std::function<void()> onDisable;
    std::function<void()> onDestroy;

protected:
    void Awake() override { note("Awake"); }
    void OnEnable() override {
        // The note comes before the hook, so the journal shows a callback ahead of whatever that
        // callback causes.
        note("OnEnable");
        if (onEnable)
            onEnable();
    }
    void Start() override { note("Start"); }
    void Update() override {
        note("Update");
        if (onUpdate)
            onUpdate();
    }
    void LateUpdate() override { note("LateUpdate"); }
    void FixedUpdate() override { note("FixedUpdate"); }
    void OnDisable() override {
        note("OnDisable");
        if (onDisable)
            onDisable();
    }
    void OnDestroy() override {
        note("OnDestroy");
        if (onDestroy)
            onDestroy();
    }

private:
    void note(const std::string& what) { journal_.push_back(name_ + "." + what); }
    Journal& journal_;
    std::string name_;
};

class Thrower : public Component {
public:
    std::string typeName() const override { return "Thrower"; }

protected:
    void Update() override { throw std::runtime_error("boom"); }
};

// Endless on purpose: it ends only when its owner stops it. The coroutine keeps a reference to the
// journal, not a copy, and each resumption adds exactly one line.
Task noteEachFrame(Journal& journal) {
    for (;;) {
        journal.push_back("task");
        co_await NextFrame{};
    }
}

struct WorldTest : ::testing::Test {
    Journal journal;  // outlives the world, whose teardown still writes to it
    World world;
};

// No step is taken here, so both callbacks must have run inside addComponent.
TEST_F(WorldTest, AddingToActiveObjectCallsAwakeAndOnEnableAtOnce) {
    world.createObject("a").addComponent<Recorder>(journal, "a");
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));
}

TEST_F(WorldTest, FrameRunsPhasesInFixedOrder) {
    SceneObject& obj = world.createObject("obj");
    auto& rec = obj.addComponent<Recorder>(journal, "r");
    world.addFrameHook(FramePhase::Tweens, [&] { journal.push_back("tweens"); });
    world.addFrameHook(FramePhase::CanvasRebuild, [&] { journal.push_back("canvas"); });
    world.step(0.02);  // Start runs in the first frame, fixed steps from the second
    // Posting only queues the message: the journal is cleared right after, and the delivery shows
    // up as the first line of the next step.
    world.postMessage("obj", "Hello", "x");
    journal.clear();
    world.startTask(rec, noteEachFrame(journal));  // first step runs inside the call
    EXPECT_EQ(journal, (Journal{"task"}));
    journal.clear();
    // The destroy comes in the middle of the frame. The rest of the frame treats the object as
    // doomed, but its OnDisable and OnDestroy wait until after the canvas phase.
    rec.onUpdate = [&] { world.destroy(obj); };

    world.step(0.02);
    EXPECT_EQ(journal, (Journal{"r.msg:Hello(x)", "r.FixedUpdate", "r.Update", "tweens", "canvas",
                                "r.OnDisable", "r.OnDestroy"}))
        << "a task of an object destroyed in Update is not resumed; no LateUpdate after destroy";
}

TEST_F(WorldTest, FixedStepsWaitForStart) {
    world.createObject("obj").addComponent<Recorder>(journal, "r");
    journal.clear();
    // One whole fixed step's worth of time passes, yet no FixedUpdate may come before Start.
    world.step(0.02);
    EXPECT_EQ(journal, (Journal{"r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(WorldTest, ComponentsUpdateInCreationOrderAndNewOnesWaitForNextFrame) {
    auto& a = world.createObject("a").addComponent<Recorder>(journal, "a");
    world.createObject("b").addComponent<Recorder>(journal, "b");
    a.onUpdate = [&] {
        a.onUpdate = nullptr;
        world.createObject("c").addComponent<Recorder>(journal, "c");
    };
    journal.clear();
    world.step(0.5);
    // "Update" is also part of "FixedUpdate" and "LateUpdate", so those lines are filtered out
    // before the order is compared.
    Journal updates;
    for (auto& line : journal) {
        if (line.find("Update") != std::string::npos && line.find("Fixed") == std::string::npos &&
            line.find("Late") == std::string::npos)
            updates.push_back(line);
    }
    // The object c was made during a's Update and is absent here although b updated after it was
    // made.
    EXPECT_EQ(updates, (Journal{"a.Update", "b.Update"}));
    journal.clear();
    world.step(0.5);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "c.Start"), journal.end());
}

TEST_F(WorldTest, FixedStepsFollowScaledTime) {
    world.createObject("a").addComponent<Recorder>(journal, "a");
    world.step(0.125);  // Start not yet run: no fixed step before it
    journal.clear();
    world.step(0.125);
    auto fixed = std::count(journal.begin(), journal.end(), "a.FixedUpdate");
    // At a fixed step of 0.02 s, 0.25 s holds 12 whole steps and the first 0.125 s held 6, which
    // leaves 6 for this frame.
    EXPECT_EQ(fixed, 6);  // 0.25 s accumulated minus the 0.125 s of the first frame's steps
    // With a scale of zero no scaled time is added, and the remainder left over is shorter than
    // one fixed step.
    world.clock().timeScale = 0.0;
    journal.clear();
    world.step(0.125);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.FixedUpdate"), 0);
}

TEST_F(WorldTest, ClockScalesDeltaAndCountsFrames) {
    world.clock().timeScale = 0.5;
    world.step(0.25);
    world.step(0.25);
    EXPECT_EQ(world.clock().frameCount, 2u);
    // Half of 0.25 is 0.125 per frame, so two frames give 0.25 scaled and 0.5 unscaled. These are
    // sums of powers of two and exact in binary, which allows comparing with EXPECT_EQ.
    EXPECT_EQ(world.clock().deltaTime, 0.125);
    EXPECT_EQ(world.clock().unscaledDeltaTime, 0.25);
    EXPECT_EQ(world.clock().time, 0.25);
    EXPECT_EQ(world.clock().unscaledTime, 0.5);
}

TEST_F(WorldTest, DestroyIsDeferredIdempotentAndTakesTheSubtree) {
    SceneObject& parent = world.createObject("parent");
    SceneObject& child = world.createObject("child", &parent);
    parent.addComponent<Recorder>(journal, "p");
    child.addComponent<Recorder>(journal, "c");
    Handle<SceneObject> parentHandle(&parent), childHandle(&child);
    world.step(0.25);
    journal.clear();

    world.destroy(parent);
    // The repeated request must not lead to a second OnDestroy, which the counts below would show.
    world.destroy(parent);
    EXPECT_TRUE(parentHandle) << "still there until the destroy pass";
    EXPECT_TRUE(parent.isDestroying());
    world.step(0.25);
    EXPECT_FALSE(parentHandle);
    EXPECT_FALSE(childHandle);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.OnDestroy"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c.OnDestroy"), 1);
    // Already marked when the frame began, the parent gets no Update in the frame that removes it.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.Update"), 0);
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(WorldTest, DelayedDestroyWaitsForScaledTime) {
    SceneObject& obj = world.createObject("obj");
    Handle<SceneObject> h(&obj);
    // The delay is met when the time reaches it, not when it passes it: at 0.25 s the object is
    // alive, at exactly 0.5 s it is gone.
    world.destroy(obj, 0.5);
    world.step(0.25);
    EXPECT_TRUE(h);
    world.step(0.25);
    EXPECT_FALSE(h);
}

TEST_F(WorldTest, DestroyedComponentHandleDiesButObjectStays) {
    SceneObject& obj = world.createObject("obj");
    auto& rec = obj.addComponent<Recorder>(journal, "r");
    Handle<Recorder> h(&rec);
    // Destroying a component is deferred like destroying an object, and it takes nothing but the
    // component.
    world.destroy(rec);
    world.step(0.25);
    EXPECT_FALSE(h);
    EXPECT_EQ(obj.getComponent<Recorder>(), nullptr);
    EXPECT_NE(world.find("obj"), nullptr);
}

TEST_F(WorldTest, OnDestroyMayDestroyOthers) {
    SceneObject& a = world.createObject("a");
    SceneObject& b = world.createObject("b");
    auto& rec = a.addComponent<Recorder>(journal, "a");
    b.addComponent<Recorder>(journal, "b");
    Handle<SceneObject> hb(&b);
    // Runs inside the destroy pass for a. The handle is still good there, and b has to go in the
    // same step, not a frame later.
    rec.onDestroy = [&] { world.destroy(*hb); };
    world.destroy(a);
    world.step(0.25);
    EXPECT_FALSE(hb);
}

TEST_F(WorldTest, DeactivationCallsOnDisableAndReactivationOnEnable) {
    SceneObject& parent = world.createObject("parent");
    SceneObject& child = world.createObject("child", &parent);
    child.addComponent<Recorder>(journal, "c");
    // Drops the Awake and OnEnable of the setup, so that only the effects of the two setActive
    // calls remain.
    journal.clear();
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // A frame in between would show up as Start or Update if the child still ran while its parent
    // is inactive.
    world.step(0.25);
    parent.setActive(true);
    EXPECT_EQ(journal, (Journal{"c.OnDisable", "c.OnEnable"})) << "no updates while inactive";
}

// p (components p1, p2) with the children a and b (components a, b).
struct ActivityTree {
    Journal journal;
    std::map<std::string, SceneObject*> objects;
    std::map<std::string, Recorder*> recorders;
    World world;  // last: its teardown still calls the hooks, which read the rest

    ActivityTree() {
        SceneObject& p = world.createObject("p");
        // The elements of a braced list are evaluated from left to right, so a is made before b
        // and comes first among the children. The cases below rely on that when they speak of a
        // child not yet reached.
        objects = {
            {"p", &p}, {"a", &world.createObject("a", &p)}, {"b", &world.createObject("b", &p)}};
        // The components of p are added in this order, so p1 is the first to hear of a change and
        // can act before p2, a and b do.
        for (const char* name : {"p1", "p2"})
            recorders[name] = &p.addComponent<Recorder>(journal, name);
        for (const char* name : {"a", "b"})
            recorders[name] = &objects[name]->addComponent<Recorder>(journal, name);
    }
    SceneObject& operator[](const std::string& name) { return *objects.at(name); }
    Recorder& recorder(const std::string& name) { return *recorders.at(name); }
};

// A callback that changes activity or parents while a change of activity
// walks the tree, before the walk has reached every object: each component's
// OnEnable/OnDisable calls leave it enabled exactly when it is active and
// enabled in the end, and it updates exactly then.
TEST(WorldActivationTest, ChangesInsideTheWalkLeaveEveryComponentInLine) {
    struct Case {
        const char* what;
        bool walkActivates;  // the change of p's activity that the hook interrupts
        std::function<void(ActivityTree&)> hook;
    };
    const std::vector<Case> cases{
        {"a child's OnDisable activates the parent again", false,
         [](ActivityTree& t) { t.recorder("a").onDisable = [&t] { t["p"].setActive(true); }; }},
        {"the first OnDisable of an object activates it again", false,
         [](ActivityTree& t) { t.recorder("p1").onDisable = [&t] { t["p"].setActive(true); }; }},
        {"a child's OnEnable deactivates the parent again", true,
         [](ActivityTree& t) { t.recorder("a").onEnable = [&t] { t["p"].setActive(false); }; }},
        {"an OnDisable deactivates a child that the walk has not reached", false,
         [](ActivityTree& t) { t.recorder("a").onDisable = [&t] { t["b"].setActive(false); }; }},
        {"an OnEnable moves a child that the walk has not reached to the roots", true,
         [](ActivityTree& t) { t.recorder("p1").onEnable = [&t] { t["a"].setParent(nullptr); }; }},
        {"an OnDisable moves a child that the walk has not reached to the roots", false,
         [](ActivityTree& t) { t.recorder("p1").onDisable = [&t] { t["b"].setParent(nullptr); }; }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        ActivityTree tree;
        // Puts the tree in the opposite state first, so that the later call is a real change and
        // starts a walk.
        tree["p"].setActive(!row.walkActivates);
        std::map<std::string, bool> enabled;
        // The starting value counts for a component that gets no callback at all, as when a child
        // is moved away before the walk reaches it.
        for (const auto& [name, recorder] : tree.recorders)
            enabled[name] = recorder->isActiveAndEnabled();
        // Armed only now, so the setup above cannot trigger the hook.
        row.hook(tree);
        tree.journal.clear();
        tree["p"].setActive(row.walkActivates);
        tree.world.step(0.25);

        for (const auto& [name, recorder] : tree.recorders) {
            bool updated = false;
            for (const std::string& line : tree.journal) {
                // The last OnEnable or OnDisable line wins. A component switched off and on again,
                // for example, ends as enabled.
                if (line == name + ".OnEnable" || line == name + ".OnDisable")
                    enabled[name] = line == name + ".OnEnable";
                updated |= line == name + ".Update";
            }
            // The state told by the callbacks has to match the state the component reports. The
            // next check holds the Update of the following frame to the same answer.
            EXPECT_EQ(enabled[name], recorder->isActiveAndEnabled()) << name;
            EXPECT_EQ(updated, recorder->isActiveAndEnabled()) << name;
        }
    }
}

TEST_F(WorldTest, ComponentOnInactiveObjectAwakensAtFirstActivation) {
    SceneObject& obj = world.createObject("obj");
    obj.setActive(false);
    obj.addComponent<Recorder>(journal, "r");
    // Even Awake is held back while the object is inactive, not just OnEnable.
    EXPECT_TRUE(journal.empty());
    obj.setActive(true);
    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnEnable"}));
}

TEST_F(WorldTest, CallbackExceptionIsLoggedAndFrameGoesOn) {
    CapturingLogSink log;
    // Made before the recorder and so updated before it: the recorder's Update proves that the
    // frame went on after the throw.
    world.createObject("t").addComponent<Thrower>();
    world.createObject("r").addComponent<Recorder>(journal, "r");
    world.step(0.25);
    EXPECT_TRUE(log.contains("Thrower.Update failed: boom"));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "r.Update"), journal.end());
}

// Asynchronous work whose first poll throws, as a failing completion would.
class FailingWork : public Pollable {
public:
    // Registers this very object with the shared pump, which then polls it from the World's step.
    FailingWork() { AsyncPump::shared().add(this); }
    bool poll() override {
        // Counted before the throw, so the second poll takes the other branch and reports the work
        // as done.
        if (++polls == 1)
            throw std::runtime_error("completion failed");
        return true;
    }
    int polls = 0;
};

TEST_F(WorldTest, ExceptionsOutOfAsyncWorkAndFrameHooksAreLoggedAndTheFrameGoesOn) {
    CapturingLogSink log;
    world.createObject("r").addComponent<Recorder>(journal, "r");
    // An int is not a std::exception and carries no message, so the log has to fall back to
    // "unknown exception".
    world.addFrameHook(FramePhase::Messages, [] { throw 42; });
    FailingWork work;
    EXPECT_NO_THROW(world.step(0.25));
    EXPECT_TRUE(log.contains("asynchronous operation failed: completion failed"));
    EXPECT_TRUE(log.contains("frame hook failed: unknown exception"));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "r.Update"), journal.end());
    EXPECT_NO_THROW(world.step(0.25));
    // A throw does not count as done, so the work stays with the pump; returning true is what ends
    // it, and the third step leaves the count at 2.
    EXPECT_EQ(work.polls, 2) << "polled again the next frame";
    world.step(0.25);
    EXPECT_EQ(work.polls, 2) << "done";
}

TEST_F(WorldTest, KeptObjectsSurviveSceneUnload) {
    SceneObject& kept = world.createObject("kept");
    world.keepAcrossSceneLoads(kept);
    SceneObject& scenic = world.createObject("scenic");
    Handle<SceneObject> hk(&kept), hs(&scenic);
    // Unloading goes through the deferred destroy as well, so the handles are read after a step.
    world.unloadSceneObjects();
    world.step(0.25);
    EXPECT_TRUE(hk);
    EXPECT_FALSE(hs);
}

TEST_F(WorldTest, MessageToMissingObjectIsLogged) {
    CapturingLogSink log;
    world.postMessage("nobody", "Ping", "");
    // The target is looked up on delivery, so the one error appears in the step.
    world.step(0.25);
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(WorldTest, FindSeesActiveObjectsOnly) {
    SceneObject& a = world.createObject("a");
    EXPECT_EQ(world.find("a"), &a);
    a.setActive(false);
    EXPECT_EQ(world.find("a"), nullptr);
}

TEST(HandleTest, SlotReuseNeverRevivesAnOldHandle) {
    World world;
    Handle<SceneObject> first(&world.createObject("first"));
    world.destroy(*first);
    world.step(0.25);
    SceneObject& second = world.createObject("second");
    EXPECT_FALSE(first);
    // The ids must differ even if the second object takes over the slot of the first; otherwise
    // the old handle would come alive again and point at a stranger.
    EXPECT_NE(first.id(), Handle<SceneObject>(&second).id());
}

}  // namespace
}  // namespace keel::platform
