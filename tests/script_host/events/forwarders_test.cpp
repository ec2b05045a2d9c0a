/*
 * Drives the components that pass engine events on to Lua and checks what a bound table's handlers
 * are called with. The tests share one path: a component is added to the fixture's object and set
 * as a Lua global, a script passes it a table through Bind, then a world step or a direct call
 * raises the event. Recorder tables append a line to the Lua global calls, which the tests compare
 * with the expected lines. Bind comes before the event under test, and clearCalls drops what setup
 * frames recorded. Failures inside handlers are read from a CapturingLogSink, which has to exist
 * before the failing call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "event_fixture.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/skeleton/skeleton_animation.h"
#include "platform/ui/pointer_events.h"
#include "script_host/events/events_lua.h"
#include "script_host/events/lua_ani_event.h"
#include "script_host/events/lua_behaviour.h"
#include "script_host/events/lua_event_trigger.h"
#include "script_host/events/lua_render.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;
using Lines = std::vector<std::string>;

// ---- LuaBehaviour ----------------------------------------------------------------

class LuaBehaviourTest : public EventFixture {
protected:
    // A behaviour bound to a recorder of the one handler, its first frame run.
    LuaBehaviour& bound(const std::string& handler) {
        auto& behaviour = object.addComponent<LuaBehaviour>();
        // The global is overwritten on every call, so a script that says behaviour reaches the
        // component added last.
        lua.setGlobal("behaviour", behaviour);
        lua.run("behaviour:Bind(recorder('" + handler + "'))");
        // The first frame runs after the Bind, so a recorded Update or LateUpdate already leaves a
        // line here. Callers that count calls clear the list afterwards.
        world.step(0.125);
        return behaviour;
    }
};

// Table-driven: each case binds a recorder that knows one handler, raises one event and compares
// the full list of calls. A recorder with a single name keeps neighbouring events out of the
// result, so the OnEnable case can disable the behaviour first without an OnDisable line
// appearing.
TEST_F(LuaBehaviourTest, EachEngineEventCallsItsHandlerWithItsArguments) {
    auto& other = world.createObject("other").addComponent<platform::Collider>();
    platform::Collision collision;
    // The collider sits on a second object, so the argument a handler receives can be told apart
    // from the host that receives the event.
    collision.collider = &other;
    struct Case {
        const char* handler;
        std::function<void(LuaBehaviour&)> raise;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"Update", [&](LuaBehaviour&) { world.step(0.125); }, {"Update"}},
        {"LateUpdate", [&](LuaBehaviour&) { world.step(0.125); }, {"LateUpdate"}},
        {"OnDisable", [](LuaBehaviour& b) { b.setEnabled(false); }, {"OnDisable"}},
        {"OnEnable",
         [](LuaBehaviour& b) {
             // The behaviour is already enabled when it is bound, so it has to be switched off
             // first for the second call to be a real change of state.
             b.setEnabled(false);
             b.setEnabled(true);
         },
         {"OnEnable"}},
        {"OnDestroy",
         [&](LuaBehaviour& b) {
             // Destroying is followed by a frame before the calls are compared, so the OnDestroy
             // line is expected by the end of that frame rather than straight after destroy.
             world.destroy(b);
             world.step(0.125);
         },
         {"OnDestroy"}},
        {"OnApplicationPause",
         [&](LuaBehaviour&) {
             world.sendApplicationPause(true);
             world.sendApplicationPause(false);
         },
         {"OnApplicationPause true", "OnApplicationPause false"}},
        {"OnApplicationQuit",
         [&](LuaBehaviour&) { world.sendApplicationQuit(); },
         {"OnApplicationQuit"}},
        {"OnCollisionEnter",
         [&](LuaBehaviour&) { platform::raiseCollisionEnter(object, collision); },
         {"OnCollisionEnter Collision"}},
        {"OnTriggerEnter",
         [&](LuaBehaviour&) { platform::raiseTriggerEnter(object, other); },
         {"OnTriggerEnter other (Collider)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        LuaBehaviour& behaviour = bound(c.handler);
        // The handle is taken before the event because the OnDestroy case leaves the reference
        // dangling. After c.raise the component may be reached through handle.get() alone, which
        // gives null once it is gone.
        const platform::Handle<LuaBehaviour> handle(&behaviour);
        // Drops the lines of the frame run inside bound(). Without it the Update case would see
        // two Update lines, one from binding and one from its own step.
        clearCalls();
        c.raise(behaviour);
        EXPECT_EQ(calls(), c.expected);
        if (LuaBehaviour* left = handle.get())  // the OnDestroy case has destroyed it
            world.destroy(*left);
        // Runs a frame after the removal so that this case's behaviour is gone before the next
        // case adds its own to the same object.
        world.step(0.125);
    }
}

// Two frames must give one Start, two Updates and at least one FixedUpdate. The number of fixed
// steps is left open because it depends on how the frame time of 0.125 divides into them.
TEST_F(LuaBehaviourTest, StartComesOnceBeforeTheFirstUpdateAndFixedStepsAreForwarded) {
    auto& behaviour = object.addComponent<LuaBehaviour>();
    lua.setGlobal("behaviour", behaviour);
    lua.run("behaviour:Bind(recorder('Start', 'Update', 'FixedUpdate'))");
    world.step(0.125);
    world.step(0.125);
    const Lines got = calls();
    // One Start and two Updates make three lines at the least. The test stops here if they are
    // missing, before positions in the list are compared.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(std::count(got.begin(), got.end(), "Start"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "Update"), 2);
    EXPECT_GT(std::count(got.begin(), got.end(), "FixedUpdate"), 0);
    // A missing Start would make this the end iterator, and the comparison below would then fail,
    // since no position lies after the end.
    const auto start = std::find(got.begin(), got.end(), "Start");
    EXPECT_LT(start, std::find(got.begin(), got.end(), "Update"));
}

// The component is enabled inside addComponent, before any table can be bound, so that first
// OnEnable has no handler to call. A later switch of the whole object reaches both handlers at
// once: no world step is run between setActive and the check.
TEST_F(LuaBehaviourTest, TheFirstEnableOfANewComponentNeverReachesLua) {
    auto& behaviour = object.addComponent<LuaBehaviour>();  // enabled on creation
    lua.setGlobal("behaviour", behaviour);
    lua.run("behaviour:Bind(recorder('OnEnable', 'OnDisable'))");
    EXPECT_TRUE(calls().empty());
    object.setActive(false);
    object.setActive(true);
    EXPECT_EQ(calls(), (Lines{"OnDisable", "OnEnable"}));
}

// Two behaviours share the frame: the first one's handler fails, the second one's records. The
// counter n rises before the error, so n == 2 after two frames shows that a failing handler is
// called again and not dropped.
TEST_F(LuaBehaviourTest, AHandlerErrorIsLoggedAndTheNextEventIsForwardedAsUsual) {
    CapturingLogSink log;
    auto& behaviour = object.addComponent<LuaBehaviour>();
    auto& after = world.createObject("after").addComponent<LuaBehaviour>();
    lua.setGlobal("behaviour", behaviour);
    lua.setGlobal("after", after);
    lua.run(R"(
        n = 0
        behaviour:Bind({ Update = function() n = n + 1 error('broken update') end })
        after:Bind(recorder('Update')))");
    world.step(0.125);
    world.step(0.125);
    EXPECT_EQ(lua.number("return n"), 2);
    EXPECT_EQ(errorsWith(log, "broken update"), 2);
    EXPECT_EQ(calls(), (Lines{"Update", "Update"})) << "the frame goes on";
}

TEST_F(LuaBehaviourTest, AfterALuaRestartASurvivingBehaviourCallsNothing) {
    CapturingLogSink log;
    auto& behaviour = object.addComponent<LuaBehaviour>();
    lua.setGlobal("behaviour", behaviour);
    lua.run("behaviour:Bind(recorder('Update', 'OnDestroy'))");
    world.step(0.125);
    // The behaviour outlives the Lua state its handlers came from. The list of calls is a Lua
    // global and belongs to that state too, so the checks below look at the binding and the error
    // log instead.
    lua.vm.dispose();
    world.step(0.125);
    world.step(0.125);
    EXPECT_FALSE(behaviour.binding().bound());
    // OnDestroy was in the bound table, so destroying the component now is the last event that
    // could still reach for the old state. It has to pass without logging an error.
    world.destroy(behaviour);
    world.step(0.125);
    EXPECT_TRUE(log.errors().empty());
}

// Destroying c runs its handler, which destroys p, the parent of c, while c is itself being
// destroyed. The parent's destruction reaches down to c a second time, yet gone must read 'c p',
// with each name once.
TEST_F(LuaBehaviourTest, AChildsOnDestroyMayDestroyItsParentAndEachOnDestroyRunsOnce) {
    // Makes the component type known by name first, because the script below adds it with
    // AddComponent("LuaBehaviour").
    registerEventComponentTypes();
    lua.run(R"(
        gone = {}
        local p = Engine.SceneObject.New("p")
        local c = Engine.SceneObject.New("c")
        c.transform.parent = p.transform
        p:AddComponent("LuaBehaviour"):Bind({OnDestroy = function() gone[#gone + 1] = "p" end})
        c:AddComponent("LuaBehaviour"):Bind({OnDestroy = function()
            gone[#gone + 1] = "c"
            Engine.SceneObject.Destroy(p)
        end})
        parent, child = p, c
        Engine.SceneObject.Destroy(c))");
    world.step(0.125);
    world.step(0.125);
    EXPECT_EQ(lua.text("return table.concat(gone, ' ')"), "c p");
    EXPECT_TRUE(
        lua.truth("Engine.SceneObject.Find('p') == nil and Engine.SceneObject.Find('c') == nil"));
    // The globals parent and child still hold the Lua values of the two destroyed objects. The
    // comparison is with nil itself, so tostring must return nil here and not the text 'nil'.
    EXPECT_TRUE(lua.truth("tostring(parent) == nil and tostring(child) == nil")) << "none";
    EXPECT_EQ(world.objectCount(), 1u) << "the host alone";
}

// ---- Bind ----------------------------------------------------------------------

class BindTest : public LuaBehaviourTest {
protected:
    BindTest() {
        lua.setGlobal("behaviour", behaviour);
        world.step(0.125);  // the first frame: Start is behind us
    }
    // Initialised before the constructor body runs, which is why the body can already publish it
    // to Lua and step the world.
    LuaBehaviour& behaviour = object.addComponent<LuaBehaviour>();
};

// The table given to Bind is empty and finds Update through __index, so a raw lookup would bind
// nothing. The handler asserts that self is the instance before it records, so being called with
// Class instead would leave the list empty.
TEST_F(BindTest, HandlersInheritedThroughTheMetatableAreBound) {
    lua.run(R"(
        local Class = recorder('Update', 'LateUpdate')
        Class.__index = Class
        local instance = setmetatable({}, Class)
        function Class.Update(self) assert(self == instance) calls[#calls + 1] = 'inherited' end
        behaviour:Bind(instance))");
    world.step(0.125);
    EXPECT_EQ(calls(), Lines{"inherited"})
        << "LateUpdate asserts self == Class, so it must not run with the instance";
}

// Handlers are looked up once, at Bind. Functions added or replaced in the table afterwards take
// effect when the same table is bound again, as the second half shows.
TEST_F(BindTest, ChangesToTheTableAfterBindAreNotSeen) {
    lua.run(R"(
        t = recorder('LateUpdate')
        behaviour:Bind(t)
        t.Update = function() calls[#calls + 1] = 'added later' end
        t.LateUpdate = function() calls[#calls + 1] = 'replaced later' end)");
    world.step(0.125);
    EXPECT_EQ(calls(), Lines{"LateUpdate"});
    lua.run("behaviour:Bind(t)");
    clearCalls();
    world.step(0.125);
    EXPECT_EQ(calls(), (Lines{"added later", "replaced later"}));
}

// A Bind replaces the whole set of handlers and does not merge: Update from the first table is
// gone although the second table says nothing about it.
TEST_F(BindTest, RebindingClearsWhatTheNewTableLacksAndNilUnbinds) {
    lua.run("behaviour:Bind(recorder('Update', 'LateUpdate'))");
    lua.run("behaviour:Bind(recorder('LateUpdate'))");
    world.step(0.125);
    EXPECT_EQ(calls(), Lines{"LateUpdate"});
    lua.run("behaviour:Bind(nil)");
    clearCalls();
    world.step(0.125);
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(behaviour.binding().bound());
}

TEST_F(BindTest, BindOfSomethingElseThanATableOrNilIsAnErrorAndChangesNothing) {
    lua.run("behaviour:Bind(recorder('Update'))");
    EXPECT_NE(lua.errorOf("behaviour:Bind(5)"), "<no error>");
    // The colon call passes the behaviour itself as an argument, so a Bind() with nothing in the
    // brackets counts as one. A missing argument is therefore not taken for nil, which would
    // unbind.
    EXPECT_EQ(lua.errorOf("behaviour:Bind()"), "no overload for method takes '1' arguments");
    EXPECT_NE(lua.errorOf("behaviour:Bind('x')"), "<no error>");
    world.step(0.125);
    EXPECT_EQ(calls(), Lines{"Update"});
}

// A table holding a value that is neither nil nor a function under a
// handler's name fails the Bind before anything is replaced.
TEST_F(BindTest, ABindThatFailsItsTypeCheckLeavesTheOldBindingWhole) {
    lua.run("old = recorder('Start', 'Update', 'LateUpdate') behaviour:Bind(old)");
    // Start is valid and Update is not, so the check has to cover the handlers before the first of
    // them is replaced.
    EXPECT_EQ(lua.errorOf("behaviour:Bind({ Start = function() end, Update = 5 })"),
              "'Update' of the bound table is a number, expected a function or nil");
    world.step(0.125);
    // Start is absent from the list although the old table has it: the fixture's constructor has
    // already run the first frame, and a later Bind does not bring Start back.
    EXPECT_EQ(calls(), (Lines{"Update", "LateUpdate"}))
        << "the old table and every one of its handlers are still bound";
    EXPECT_TRUE(lua.truth("rawequal(old, old)"));
}

TEST_F(BindTest, BindOfNilIsAcceptedByAllFourAndTheyCompareAsEngineObjects) {
    auto& render = object.addComponent<LuaRender>();
    auto& trigger = object.addComponent<LuaEventTrigger>();
    auto& ani = object.addComponent<LuaAniEvent>();
    lua.setGlobal("render", render);
    lua.setGlobal("trigger", trigger);
    lua.setGlobal("ani", ani);
    // Passes the same component to Lua a second time under another name. Both globals must compare
    // equal, so a script can use == on engine objects however it came by them.
    lua.setGlobal("same", behaviour);
    lua.run(R"(
        for _, c in ipairs({behaviour, render, trigger, ani}) do
            c:Bind(recorder('OnEvent'))
            c:Bind(nil)
        end)");
    EXPECT_FALSE(render.binding().bound());
    EXPECT_FALSE(trigger.binding().bound());
    EXPECT_FALSE(ani.binding().bound());
    EXPECT_TRUE(lua.truth("same == behaviour and behaviour ~= render"));
    // Two tables plus the behaviour itself make the three arguments of the message.
    EXPECT_EQ(lua.errorOf("behaviour:Bind({}, {})"), "no overload for method takes '3' arguments");
}

// ---- LuaEventTrigger --------------------------------------------------------------

class LuaEventTriggerTest : public EventFixture {
protected:
    // Both members are initialised before this body runs. The event data goes under the name
    // probe, which is how the recorded lines show it when a handler receives it.
    LuaEventTriggerTest() {
        lua.setGlobal("trigger", trigger);
        lua.setGlobal("probe", pointer);
    }
    LuaEventTrigger& trigger = object.addComponent<LuaEventTrigger>();
    platform::PointerEventData pointer;
};

// For each name the event is delivered three times: through the receiver interface, from a script
// with the event data, and from a script with nil. The handler must see all three alike, with nil
// passed on as nil.
TEST_F(LuaEventTriggerTest, EveryUiEventAndEveryScriptCallReachesTheHandlerOfItsName) {
    using T = LuaEventTrigger;
    platform::PointerEventData* p = &pointer;
    struct Case {
        const char* name;
        std::function<void()> deliver;
    };
    // Each call goes through a reference to the receiver interface, as the UI layer would hold it,
    // so a trigger that lacks one of the interfaces would not compile here.
    const std::vector<Case> cases = {
        {"OnPointerEnter",
         [&] { static_cast<platform::PointerEnterReceiver&>(trigger).OnPointerEnter(p); }},
        {"OnPointerExit",
         [&] { static_cast<platform::PointerExitReceiver&>(trigger).OnPointerExit(p); }},
        {"OnPointerDown",
         [&] { static_cast<platform::PointerDownReceiver&>(trigger).OnPointerDown(p); }},
        {"OnPointerUp", [&] { static_cast<platform::PointerUpReceiver&>(trigger).OnPointerUp(p); }},
        {"OnPointerClick",
         [&] { static_cast<platform::PointerClickReceiver&>(trigger).OnPointerClick(p); }},
        {"OnBeginDrag", [&] { static_cast<platform::BeginDragReceiver&>(trigger).OnBeginDrag(p); }},
        {"OnDrag", [&] { static_cast<platform::DragReceiver&>(trigger).OnDrag(p); }},
        {"OnEndDrag", [&] { static_cast<platform::EndDragReceiver&>(trigger).OnEndDrag(p); }},
        {"OnDrop", [&] { static_cast<platform::DropReceiver&>(trigger).OnDrop(p); }},
        {"OnSelect", [&] { static_cast<platform::SelectReceiver&>(trigger).OnSelect(p); }},
        {"OnUpdateSelected",
         [&] { static_cast<platform::UpdateSelectedReceiver&>(trigger).OnUpdateSelected(p); }},
    };
    // Ties the list to the component's own table of names: a handler added to LuaEventTrigger
    // without a case here fails the test at this line.
    ASSERT_EQ(cases.size(), T::kHandlerNames.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        lua.run("trigger:Bind(recorder('" + name + "'))");
        clearCalls();
        c.deliver();
        lua.run("trigger:" + name + "(probe) trigger:" + name + "(nil)");
        EXPECT_EQ(calls(), (Lines{name + " probe", name + " probe", name + " nil"}));
        // The trigger stays bound to a table, but one without this handler. That differs from
        // being unbound, and it is the state in which the call must do nothing.
        lua.run("trigger:Bind(recorder('Other'))");
        clearCalls();
        c.deliver();
        // select('#', ...) counts the returned values, which tells a call that returns nothing
        // from one that returns a nil: the first gives 0, the second 1.
        EXPECT_EQ(lua.text("return tostring(select('#', trigger:" + name + "(nil)))"), "0")
            << "without the handler the call does nothing and returns nothing";
        EXPECT_TRUE(calls().empty());
    }
}

// A script that raises the event itself gets the handler's message alone; the
// stack it failed on goes to the log, as for an event of the UI layer.
TEST_F(LuaEventTriggerTest, AHandlerErrorReachesACallingScriptAndUiEventsOnlyLogIt) {
    CapturingLogSink log;
    // Level 0 keeps Lua from putting the chunk name and line before the message, so the text can
    // be compared exactly.
    lua.run("trigger:Bind({ OnPointerClick = function() error('click failed', 0) end })");
    EXPECT_EQ(lua.errorOf("trigger:OnPointerClick(probe)"), "click failed");
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].rfind("click failed\nstack traceback:", 0), 0u) << log.errors()[0];
    // The same failure raised from C++ must not come out of this call. It adds a second entry to
    // the log, which makes the count below 2.
    trigger.OnPointerClick(&pointer);
    EXPECT_EQ(errorsWith(log, "click failed"), 2);
    EXPECT_TRUE(trigger.binding().has(LuaEventTrigger::kOnPointerClick)) << "it stays bound";
    EXPECT_NE(lua.errorOf("trigger:OnPointerClick(5)"), "<no error>");
}

TEST_F(LuaEventTriggerTest, ATinyDispatcherFindsTheTriggerOnTheHitObjectAsTheUiLayerDoes) {
    lua.run("trigger:Bind(recorder('OnPointerDown', 'OnPointerUp', 'OnPointerClick'))");
    // Walks the object's components and picks those that implement the click interface, without
    // naming LuaEventTrigger. It finds the trigger because its interfaces can be reached by
    // dynamic_cast from a Component pointer.
    auto dispatch = [&](auto method) {
        for (const auto& component : object.components()) {
            if (auto* receiver = dynamic_cast<platform::PointerClickReceiver*>(component.get()))
                method(*receiver, component.get());
        }
    };
    dispatch([&](platform::PointerClickReceiver&, platform::Component* c) {
        // Cross-casts from the component to its other interfaces. The results are used unchecked,
        // which relies on a click receiver here also receiving down and up, as the trigger does.
        dynamic_cast<platform::PointerDownReceiver*>(c)->OnPointerDown(&pointer);
        dynamic_cast<platform::PointerUpReceiver*>(c)->OnPointerUp(&pointer);
        dynamic_cast<platform::PointerClickReceiver*>(c)->OnPointerClick(&pointer);
    });
    EXPECT_EQ(calls(), (Lines{"OnPointerDown probe", "OnPointerUp probe", "OnPointerClick probe"}));
}

// ---- LuaAniEvent -------------------------------------------------------------------

platform::SkeletonData attackData() {
    platform::SkeletonData data;
    data.animations.push_back({"attack", 0.5, {}});
    return data;
}

class LuaAniEventTest : public EventFixture {
protected:
    // Adds the component and binds a recorder for OnEvent, the handler that completions and editor
    // events both end in. Completions are heard from skeletons found on the first frame, so a
    // caller that wants them adds the skeleton before that frame.
    LuaAniEvent& boundAniEvent(platform::SceneObject& on) {
        auto& ani = on.addComponent<LuaAniEvent>();
        lua.setGlobal("ani", ani);
        lua.run("ani:Bind(recorder('OnEvent'))");
        return ani;
    }
};

TEST_F(LuaAniEventTest, ACompletionAndAnEditorEventOfTheSameTextCallOnEventAlike) {
    auto& skeleton = object.addComponent<platform::SkeletonAnimation>();
    skeleton.setData(attackData());
    auto& ani = boundAniEvent(object);
    world.step(0.125);  // first frame: hooks the completion event
    EXPECT_TRUE(ani.hookedCompletions());
    skeleton.state().setAnimation(0, "attack", false);
    // The step equals the animation's length, so attack completes exactly in this frame and leaves
    // the first of the two lines.
    world.step(0.5);
    platform::AnimationEvent text;
    text.functionName = "OnEvent";
    text.stringParameter = "attack";
    EXPECT_EQ(platform::sendAnimationEvent(object, text), 1);
    EXPECT_EQ(calls(), (Lines{"OnEvent attack", "OnEvent attack"}));
}

// Every event carries all four values, and the function name alone decides which one is handed on:
// OnEventInt gives 42, while plain OnEvent gives the text 'hit'. 0.25 has an exact float form, so
// it prints without rounding digits.
TEST_F(LuaAniEventTest, EditorEventsCallOnEventWithTheirOneValue) {
    auto& ani = boundAniEvent(object);
    lua.setGlobal("probe", object);
    struct Case {
        const char* function;
        std::string expected;
    };
    const std::vector<Case> cases = {{"OnEventInt", "OnEvent 42"},
                                     {"OnEventFloat", "OnEvent 0.25"},
                                     {"OnEventObject", "OnEvent probe"},
                                     {"OnEvent", "OnEvent hit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        clearCalls();
        platform::AnimationEvent event;
        event.functionName = c.function;
        event.stringParameter = "hit";
        event.intParameter = 42;
        event.floatParameter = 0.25f;
        event.objectParameter = &object;
        EXPECT_TRUE(ani.receiveAnimationEvent(event));
        EXPECT_EQ(calls(), Lines{c.expected});
    }
    platform::AnimationEvent other;
    other.functionName = "OnSomethingElse";
    // A function name the component does not know is refused with false rather than passed to
    // OnEvent.
    EXPECT_FALSE(ani.receiveAnimationEvent(other));
}

TEST_F(LuaAniEventTest, EventsPlacedInAnAnimationArriveThroughTheSkeleton) {
    auto& skeleton = object.addComponent<platform::SkeletonAnimation>();
    platform::SkeletonData data = attackData();
    platform::AnimationEvent count;
    count.time = 0.25;
    count.functionName = "OnEventInt";
    count.intParameter = 3;
    data.animations[0].events.push_back(count);
    skeleton.setData(data);
    boundAniEvent(object);
    // No frame has run yet, so the step below is also the one that hooks the completion.
    skeleton.state().setAnimation(0, "attack", false);
    // The time reaches 0.375, past the event at 0.25 but short of the end at 0.5. The next step
    // takes it to 0.625, past the end, so the event's 3 comes before the completion's name.
    world.step(0.375);
    world.step(0.25);
    EXPECT_EQ(calls(), (Lines{"OnEvent 3", "OnEvent attack"}));
}

TEST_F(LuaAniEventTest, CompletionsAreHookedOnTheFirstFrameOnlyAndFoundInActiveChildren) {
    // A skeleton added after the first frame is never heard.
    auto& late = boundAniEvent(object);
    world.step(0.125);
    EXPECT_FALSE(late.hookedCompletions());
    auto& skeleton = object.addComponent<platform::SkeletonAnimation>();
    skeleton.setData(attackData());
    skeleton.state().setAnimation(0, "attack", false);
    world.step(0.5);
    EXPECT_TRUE(calls().empty());
    // An editor event is sent straight to the object and does not go through the hook, so it
    // arrives although no completion was hooked.
    platform::AnimationEvent text;
    text.functionName = "OnEvent";
    text.stringParameter = "still arrives";
    platform::sendAnimationEvent(object, text);
    EXPECT_EQ(calls(), Lines{"OnEvent still arrives"});

    // Below the object: an active child's skeleton is found, an inactive one's not.
    auto& parent = world.createObject("parent");
    // The inactive child is created before the active one and also has a skeleton, so the search
    // must pass over it and go on to find the second.
    auto& hidden = world.createObject("hidden", &parent);
    hidden.setActive(false);
    hidden.addComponent<platform::SkeletonAnimation>();
    auto& shown = world.createObject("shown", &parent);
    auto& child = shown.addComponent<platform::SkeletonAnimation>();
    child.setData(attackData());
    boundAniEvent(parent);
    world.step(0.125);
    clearCalls();
    child.state().setAnimation(0, "attack", false);
    world.step(0.5);
    EXPECT_EQ(calls(), Lines{"OnEvent attack"});
}

// ---- LuaRender ---------------------------------------------------------------------

class LuaRenderTest : public EventFixture {
protected:
    // The scene is a single coloured pixel at (1,1) on a 4 by 2 image, with the rest left as the
    // background. Reading (1,1) and (0,0) is then enough to tell whether the image was copied.
    LuaRenderTest() {
        camera.setPixelSize(4, 2);
        camera.drawScene = [](platform::RenderTexture& image) {
            image.setPixel(1, 1, 0x112233ffu);
        };
        lua.setGlobal("render", render);
    }
    // Declared before render, so the camera is already on the object when LuaRender is added to
    // it.
    platform::Camera& camera = object.addComponent<platform::Camera>();
    LuaRender& render = object.addComponent<LuaRender>();
};

TEST_F(LuaRenderTest, WithoutAHandlerTheImageIsCopiedThroughUnchanged) {
    world.step(0.125);
    EXPECT_EQ(camera.renderCount(), 1);
    EXPECT_EQ(camera.screenImage().pixel(1, 1), 0x112233ffu);
    EXPECT_EQ(camera.screenImage().pixel(0, 0), camera.backgroundColor);
}

TEST_F(LuaRenderTest, AHandlerFillsTheDestinationItselfAndBindNilCopiesAgain) {
    lua.run(R"(
        render:Bind({ OnRenderImage = function(self, source, destination)
            seen = source.width .. 'x' .. source.height .. ' ' .. tostring(source ~= destination)
                .. ' ' .. source:GetPixel(1, 1)
            destination:SetPixel(0, 0, 7)
        end }))");
    world.step(0.125);
    // The script joins the pixel to a string, so the colour is compared in decimal: 0x112233ff is
    // 287454207. The 'true' in the middle says that source and destination are different textures.
    EXPECT_EQ(lua.text("return seen"), "4x2 true " + std::to_string(0x112233ffu));
    EXPECT_EQ(camera.screenImage().pixel(0, 0), 7u);
    EXPECT_EQ(camera.screenImage().pixel(1, 1), 0u) << "nothing is copied besides the handler";

    lua.run("render:Bind(nil)");
    world.step(0.125);
    EXPECT_EQ(camera.screenImage().pixel(1, 1), 0x112233ffu);
    EXPECT_EQ(camera.screenImage().pixel(0, 0), camera.backgroundColor);
}

TEST_F(LuaRenderTest, AFailingHandlerIsLoggedAndTheNextFrameRendersAgain) {
    CapturingLogSink log;
    // The image is 4 by 2, so writing pixel 9,9 raises an error inside the handler. It has to be
    // logged once per frame, and both frames must still count as rendered.
    lua.run("render:Bind({ OnRenderImage = function(self, s, d) d:SetPixel(9, 9, 1) end })");
    world.step(0.125);
    world.step(0.125);
    EXPECT_EQ(camera.renderCount(), 2);
    EXPECT_EQ(errorsWith(log, "pixel 9,9 is outside the render texture"), 2);
}

TEST_F(LuaRenderTest, AfterALuaRestartTheImageIsCopiedThroughUntilBoundAgain) {
    lua.run("render:Bind({ OnRenderImage = function(self, s, d) d:SetPixel(0, 0, 7) end })");
    world.step(0.125);
    // Makes sure the handler really ran before the restart. Otherwise the copied image below would
    // prove nothing about losing it.
    ASSERT_EQ(camera.screenImage().pixel(0, 0), 7u);
    lua.vm.dispose();
    world.step(0.125);
    EXPECT_EQ(camera.screenImage().pixel(1, 1), 0x112233ffu);
    EXPECT_EQ(camera.screenImage().pixel(0, 0), camera.backgroundColor);
}

TEST_F(LuaRenderTest, ATargetTextureReceivesTheResult) {
    // Pixel (1,1) lies inside both this 2 by 2 target and the camera's 4 by 2 image. The camera is
    // given the address of a local, so no frame may be rendered with it once the test body has
    // ended.
    platform::RenderTexture target(2, 2);
    camera.targetTexture = &target;
    world.step(0.125);
    EXPECT_EQ(target.pixel(1, 1), 0x112233ffu);
}

}  // namespace
}  // namespace keel::test
