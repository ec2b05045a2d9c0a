/*
 * Tests Engine.Input by feeding pointer events to the UI system and reading the result from Lua.
 * The frame table is one continuous story: each row queues its events, steps the world once and
 * checks touch 0 and the mouse button state. A second test covers the key functions, which report
 * no key held and accept only certain arguments.
 */
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/ui/ui_system.h"

namespace keel::platform {
namespace {

using InputModuleTest = testing::EngineFixture;

// Pointer input of a frame becomes that frame's touches; pointer 0 is also
// the mouse.
TEST_F(InputModuleTest, PointersAreTouchesAndPointerZeroTheMouse) {
    using Type = PointerInput::Type;
    // The rows depend on one another, since each starts from the pointers the row before left
    // behind.
    struct Frame {
        std::vector<PointerInput> input;
        int touchCount;
        const char* phase;  // of touch 0
        const char* position;
        // Movement since the previous frame, not since the last event: two moves in one frame take
        // the touch from (10, 20) to (16, 22), which gives (6, 2).
        const char* delta;
        // Down and up are true only in the frame of the change, while held lasts from the press
        // until the release.
        bool held, down, up;
    } const frames[] = {
        {{{Type::Down, {10, 20}, 0}}, 1, "Began", "(10, 20)", "(0, 0)", true, true, false},
        {{{Type::Move, {15, 20}, 0}, {Type::Move, {16, 22}, 0}},
         1,
         "Moved",
         "(16, 22)",
         "(6, 2)",
         true,
         false,
         false},
        {{}, 1, "Stationary", "(16, 22)", "(0, 0)", true, false, false},
        {{{Type::Down, {50, 50}, 1}}, 2, "Stationary", "(16, 22)", "(0, 0)", true, false, false},
        {{{Type::Up, {17, 22}, 0}}, 2, "Ended", "(17, 22)", "(1, 0)", false, false, true},
        {{}, 1, "Stationary", "(50, 50)", "(0, 0)", false, false, false},
    };
    int frameNumber = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE("frame " + std::to_string(++frameNumber));
        for (const PointerInput& each : f.input)
            UiSystem::of(world).queueInput(each);
        // Queued events take effect with this step, so they have to be queued before it and read
        // after it.
        world.step(0.25);
        EXPECT_EQ(number("return Engine.Input.touchCount"), f.touchCount);
        // The argument is an index into the current touches and not a pointer id. A lifted touch
        // still counts in its Ended frame; one frame later it is gone and pointer 1 moves up to
        // index 0.
        run("t = Engine.Input.GetTouch(0)");
        EXPECT_TRUE(truth(std::string("t.phase == Engine.TouchPhase.") + f.phase));
        EXPECT_EQ(value("t.position"), f.position);
        EXPECT_EQ(value("t.deltaPosition"), f.delta);
        EXPECT_EQ(truth("Engine.Input.GetMouseButton(0)"), f.held);
        EXPECT_EQ(truth("Engine.Input.GetMouseButtonDown(0)"), f.down);
        EXPECT_EQ(truth("Engine.Input.GetMouseButtonUp(0)"), f.up);
    }
    EXPECT_EQ(value("Engine.Input.GetTouch(0).fingerId"), "1");
    // The mouse follows pointer 0 and stays where that was lifted, even though the remaining touch
    // is at (50, 50).
    EXPECT_EQ(value("Engine.Input.mousePosition"), "(17, 22, 0)");
    EXPECT_FALSE(truth("Engine.Input.GetMouseButton(1)")) << "no other mouse button";
    // Valid indexes end at touchCount - 1, so with one touch left, index 1 is refused.
    EXPECT_EQ(errorOf("Engine.Input.GetTouch(1)"), "touch index 1 out of range (touchCount 1)");
    EXPECT_NE(errorOf("Engine.Input.GetMouseButton('left')"), "<no error>");
}

TEST_F(InputModuleTest, NoKeyIsEverHeld) {
    for (const char* call :
         {"Engine.Input.GetKey(Engine.KeyCode.Escape)", "Engine.Input.GetKeyDown(Engine.KeyCode.A)",
          "Engine.Input.GetKeyUp('space')"}) {
        SCOPED_TRACE(call);
        // A key may be given as a KeyCode value or as a name such as 'space'; both answer false.
        EXPECT_EQ(value(call), "false");
    }
    EXPECT_EQ(value("Engine.KeyCode.Alpha7"), "Alpha7");
    EXPECT_EQ(errorOf("Engine.Input.GetKey(27)"), "invalid arguments to method: Input.GetKey");
    // A value of another enum is refused as well, so enum types are told apart and not reduced to
    // numbers.
    EXPECT_EQ(errorOf("Engine.Input.GetKey(Engine.TouchPhase.Began)"),
              "invalid arguments to method: Input.GetKey");
}

}  // namespace
}  // namespace keel::platform
