/*
 * Checks the Lua prelude's routines and per-frame functions as LuaFrameDriver steps them from C++.
 * PreludeVm starts the prelude in a real VM, attaches a driver and gives scripts a note() function
 * that appends to a global journal. A test registers functions or starts routines, steps frames
 * with chosen delta times, then compares the journal, whose order shows what ran when. Failures
 * inside callbacks are read from a CapturingLogSink, because they do not come back to the C++
 * caller.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/log/log.h"
#include "platform/lua/frame_driver.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"

namespace keel::platform {
namespace {

// A VM with the prelude running and its frame driver.
class PreludeVm {
public:
    // The order matters: startPrelude finds keel_prelude.lua through the script reader, and a
    // driver built on a VM without the prelude reports that it is not running.
    PreludeVm() {
        vm.setScriptReader(folderScriptReader(KEEL_SOURCE_DIR "/src/platform/lua/prelude"));
        const LuaCallResult started = startPrelude(vm);
        EXPECT_TRUE(started.ok()) << started.error;
        driver = std::make_unique<LuaFrameDriver>(vm);
        run("journal = {} function note(x) journal[#journal + 1] = tostring(x) end");
    }

    void run(const std::string& code) {
        const LuaCallResult r = vm.runString(code);
        EXPECT_TRUE(r.ok()) << r.error;
    }
    std::string journal() {
        return vm.runString("return table.concat(journal, ' ')").text.value_or("<none>");
    }
    // One whole frame in the order fixed, update, late. The default 0.25 is exact in binary, so
    // sums such as 0.25 + 0.25 reach a wait of 0.5 without rounding error.
    void frame(double dt = 0.25, double unscaled = 0.25) {
        driver->fixedUpdate();
        driver->update(dt, unscaled);
        driver->lateUpdate();
    }

    // Declared before the driver, so that the driver is destroyed first, while its VM still
    // exists.
    LuaVm vm;
    std::unique_ptr<LuaFrameDriver> driver;
};

// The first step runs inside Keel.start, before a frame has passed. waitFrames(2) then skips frame
// one and resumes in frame two. The bare yield is checked after two further frames, so this test
// does not fix which of them resumes it.
TEST(Routines, FirstStepRunsAtOnceThenEachWaitLastsFrames) {
    PreludeVm lua;
    lua.run(R"(Keel.start(function(tag)
                   note('start ' .. tag)
                   Keel.waitFrames(2)
                   note('after two')
                   coroutine.yield()
                   note('after a bare yield')
               end, 'x'))");
    EXPECT_EQ(lua.journal(), "start x");
    lua.frame();
    EXPECT_EQ(lua.journal(), "start x");
    lua.frame();
    EXPECT_EQ(lua.journal(), "start x after two");
    lua.frame();
    lua.frame();
    EXPECT_EQ(lua.journal(), "start x after two after a bare yield");
}

struct WaitRow {
    const char* wait;
    double dt;
    double unscaled;
    int resumedInFrame;  // 0: not within eight frames
};

TEST(Routines, WaitsCountFramesScaledAndUnscaledTime) {
    // With dt 0.25, waitSeconds(0.5) ends in frame 2; with dt 0.5 it ends in frame 1.
    // waitRealSeconds(0.75) ignores dt 0.5 and adds up 0.25 three times, ending in frame 3. Zero
    // amounts still wait one update.
    const WaitRow rows[] = {
        {"Keel.waitFrames(1)", 0.25, 0.25, 1},
        {"Keel.waitFrames(3)", 0.25, 0.25, 3},
        {"Keel.waitFrames(0)", 0.25, 0.25, 1},
        {"Keel.waitSeconds(0.5)", 0.25, 0.25, 2},
        {"Keel.waitSeconds(0.5)", 0.5, 0.25, 1},
        {"Keel.waitSeconds(0)", 0.25, 0.25, 1},
        {"Keel.waitSeconds(0.25)", 0.0, 0.25, 0},  // time scale 0
        {"Keel.waitRealSeconds(0.5)", 0.0, 0.25, 2},
        {"Keel.waitRealSeconds(0.75)", 0.5, 0.25, 3},
        // Negative amounts wait the shortest wait there is: one update.
        {"Keel.waitFrames(-2)", 0.25, 0.25, 1},
        {"Keel.waitSeconds(-1)", 0.25, 0.25, 1},
        {"Keel.waitRealSeconds(-1)", 0.0, 0.25, 1},
    };
    for (const WaitRow& row : rows) {
        SCOPED_TRACE(row.wait);
        PreludeVm lua;
        // Update functions run before waiting routines are resumed, so a routine resumed in the
        // first frame already reads frameNo as 1.
        lua.run("frameNo = 0 Keel.onUpdate(function() frameNo = frameNo + 1 end)");
        lua.run(std::string("Keel.start(function() ") + row.wait + " note(frameNo) end)");
        for (int i = 0; i < 8; ++i)
            lua.frame(row.dt, row.unscaled);
        // A row with 0 expects an empty journal: the wait must still be pending after the eighth
        // frame.
        EXPECT_EQ(lua.journal(), row.resumedInFrame ? std::to_string(row.resumedInFrame) : "");
    }
}

TEST(Routines, WaitsRefuseAmountsThatAreNoFiniteNumber) {
    struct Refused {
        const char* wait;
        const char* error;
    } const rows[] = {
        {"Keel.waitFrames(0/0)", "Keel.waitFrames expects a finite number, got nan"},
        {"Keel.waitFrames(1/0)", "Keel.waitFrames expects a finite number, got inf"},
        {"Keel.waitSeconds(1/0)", "Keel.waitSeconds expects a finite number, got inf"},
        {"Keel.waitSeconds(-1/0)", "Keel.waitSeconds expects a finite number, got -inf"},
        {"Keel.waitRealSeconds(0/0)", "Keel.waitRealSeconds expects a finite number, got nan"},
        {"Keel.waitRealSeconds('1')", "Keel.waitRealSeconds expects a number, got string"},
    };
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.wait);
        // The wait is reached at once inside Keel.start, so the sink has to exist before that
        // script runs.
        CapturingLogSink log;
        PreludeVm lua;
        lua.run(std::string("Keel.start(function() note('in') ") + row.wait + " note('out') end)");
        lua.frame();
        // The refused wait raises an error at its call, which ends the routine: 'out' is not
        // noted, and the following frame adds no second log entry.
        EXPECT_EQ(lua.journal(), "in");
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(row.error), std::string::npos) << log.errors()[0];
    }
}

// The routine starts while frame 1 is being updated. If that frame counted toward its wait, it
// would resume at the end of the same update and note 'resumed 1'.
TEST(Routines, StartedDuringAnUpdateTheyTakePartFromTheNextOne) {
    PreludeVm lua;
    lua.run(R"(frameNo = 0
               Keel.onUpdate(function()
                   frameNo = frameNo + 1
                   if frameNo == 1 then
                       Keel.start(function() Keel.waitFrames(1) note('resumed ' .. frameNo) end)
                   end
               end))");
    lua.frame();
    lua.frame();
    EXPECT_EQ(lua.journal(), "resumed 2");
}

TEST(Routines, StoppedRoutinesAreNotResumed) {
    PreludeVm lua;
    lua.run("r = Keel.start(function() Keel.waitFrames(1) note('ran') end) r:stop()");
    lua.frame();
    lua.frame();
    EXPECT_EQ(lua.journal(), "");
}

TEST(Routines, WaitingOutsideARoutineIsAnError) {
    PreludeVm lua;
    // Called on the VM directly, because run() expects success.
    const LuaCallResult r = lua.vm.runString("Keel.waitFrames(1)");
    ASSERT_TRUE(r.failed());
    EXPECT_NE(
        r.error.find("Keel.waitFrames must be called inside a routine started with Keel.start"),
        std::string::npos);
}

// Frame 1 logs the update error, notes u, logs the routine error and notes a; frame 2 logs the
// update error again and notes u and b. That makes three errors: a failed update function stays
// registered, while a failed routine is over.
TEST(Routines, ErrorsAreLoggedAndTheOthersGoOn) {
    CapturingLogSink log;
    PreludeVm lua;
    lua.run(R"(Keel.start(function() Keel.waitFrames(1) error('routine broke') end)
               Keel.start(function() Keel.waitFrames(1) note('a') Keel.waitFrames(1) note('b') end)
               Keel.onUpdate(function() error('update broke') end)
               Keel.onUpdate(function() note('u') end))");
    lua.frame();
    lua.frame();
    EXPECT_EQ(lua.journal(), "u a u b");
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("error in Keel.onUpdate function: ", 0), 0u);
    EXPECT_NE(errors[0].find("update broke"), std::string::npos);
    EXPECT_EQ(errors[1].rfind("error in routine: ", 0), 0u);
    EXPECT_NE(errors[1].find("routine broke"), std::string::npos);
    EXPECT_NE(errors[1].find("stack traceback"), std::string::npos);
    EXPECT_NE(errors[2].find("update broke"), std::string::npos);
}

// Error values that cannot be turned into text: one whose __tostring raises,
// one whose __tostring gives nil.
const char* const kUnprintableErrors[] = {
    "setmetatable({}, {__tostring = function() error('no text for you') end})",
    "setmetatable({}, {__tostring = function() return nil end})",
};

// Logging must not fail on the error value itself, or the functions after it would be lost. Six
// errors are due: one from the routine that fails inside Keel.start, three in frame 1 (update,
// routine, late update) and two in frame 2, when both routines that called bad() are gone.
TEST(Routines, AnErrorValueWithoutTextIsLoggedAndEveryOtherFunctionGoesOn) {
    for (const char* value : kUnprintableErrors) {
        SCOPED_TRACE(value);
        CapturingLogSink log;
        PreludeVm lua;
        lua.run(std::string("function bad() error(") + value + ") end");
        lua.run(R"(Keel.onUpdate(bad)
                   Keel.onUpdate(function() note('u') end)
                   Keel.onLateUpdate(bad)
                   Keel.onLateUpdate(function() note('l') end)
                   Keel.start(bad)
                   Keel.start(function() Keel.waitFrames(1) bad() end)
                   Keel.start(function() while true do Keel.waitFrames(1) note('r') end end))");
        lua.frame();
        lua.frame();
        EXPECT_EQ(lua.journal(), "u r l u r l");
        const auto errors = log.errors();
        ASSERT_EQ(errors.size(), 6u);
        // In order of occurrence. The type of the value stands in for the text it cannot give.
        const char* const starts[] = {
            "error in routine: (error object is a table value)",
            "error in Keel.onUpdate function: (error object is a table value)",
            "error in routine: (error object is a table value)",
            "error in Keel.onLateUpdate function: (error object is a table value)",
            "error in Keel.onUpdate function: (error object is a table value)",
            "error in Keel.onLateUpdate function: (error object is a table value)",
        };
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].rfind(starts[i], 0), 0u) << errors[i];
            EXPECT_NE(errors[i].find("stack traceback"), std::string::npos) << errors[i];
        }
    }
}

TEST(Routines, AnErrorValueWithTextIsLoggedWithIt) {
    CapturingLogSink log;
    PreludeVm lua;
    // The routine is started second but fails at once, so its error is logged before the one from
    // the first frame. The 0 passed to error leaves out the position, and the number 42 is logged
    // as text.
    lua.run(R"(Keel.onUpdate(function()
                   error(setmetatable({}, {__tostring = function() return 'custom failure' end}))
               end)
               Keel.start(function() error(42, 0) end))");
    lua.frame();
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("error in routine: 42", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("error in Keel.onUpdate function: custom failure", 0), 0u)
        << errors[1];
}

TEST(Routines, ACxxErrorInsideARoutineIsLoggedLikeAnyOther) {
    CapturingLogSink log;
    PreludeVm lua;
    // The exception leaves the bound function as a Lua error, so it ends the routine and is
    // logged, and does not escape through the driver's update.
    LibraryBinder(lua.vm.classes(), "Host").function("fail", [] {
        throw std::runtime_error("engine said no");
    });
    lua.run("Keel.start(function() Keel.waitFrames(1) Host.fail() note('unreached') end)");
    lua.frame();
    EXPECT_EQ(lua.journal(), "");
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("engine said no"), std::string::npos);
}

TEST(PerFrame, FunctionsRunEveryFrameUntilRemoved) {
    PreludeVm lua;
    // The last function removes itself while the update is running. Its global handle is already
    // set by then, since Keel.onUpdate returned before the first frame.
    lua.run(R"(u = Keel.onUpdate(function(dt, unscaled) note('u' .. dt .. '/' .. unscaled) end)
               Keel.onLateUpdate(function() note('late') end)
               Keel.onFixedUpdate(function() note('fixed') end)
               once = Keel.onUpdate(function() note('once') once:remove() end))");
    lua.frame(0.5, 0.25);
    EXPECT_EQ(lua.journal(), "fixed u0.5/0.25 once late");
    lua.run("journal = {} u:remove()");
    lua.frame();
    EXPECT_EQ(lua.journal(), "fixed late");
}

// Frame 1 only registers the inner function; running it in the same pass would already put 'new'
// in the journal.
TEST(PerFrame, FunctionsAddedDuringAnUpdateStartWithTheNext) {
    PreludeVm lua;
    lua.run(R"(Keel.onUpdate(function()
                   if not added then
                       added = true
                       Keel.onUpdate(function() note('new') end)
                   end
               end))");
    lua.frame();
    EXPECT_EQ(lua.journal(), "");
    lua.frame();
    EXPECT_EQ(lua.journal(), "new");
}

TEST(FrameDriver, StopEndsEverythingAndSoDoesTheVm) {
    PreludeVm lua;
    lua.run(
        "Keel.onUpdate(function() note('u') end) "
        "Keel.start(function() while true do note('r') Keel.waitFrames(1) end end)");
    // The first r comes from Keel.start itself; the frame then notes u and resumes the routine for
    // the second r.
    lua.frame();
    EXPECT_EQ(lua.journal(), "r u r");
    lua.driver->stop();
    EXPECT_FALSE(lua.driver->running());
    lua.frame();
    EXPECT_EQ(lua.journal(), "r u r");

    PreludeVm other;
    // A second driver on the same VM, beside the one PreludeVm owns. Disposing of the VM must end
    // it without a call to stop().
    LuaFrameDriver survivor(other.vm);
    other.vm.dispose();
    EXPECT_FALSE(survivor.running());
    survivor.update(0.25, 0.25);  // skipped, no crash
}

TEST(FrameDriver, AMissingPreludeFailsTheStart) {
    LuaVm vm;
    const LuaCallResult r = startPrelude(vm);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.error, "cannot find script 'keel_prelude.lua'");
    // Building a driver without a prelude is allowed: it reports that it is not running.
    LuaFrameDriver driver(vm);
    EXPECT_FALSE(driver.running());
}

}  // namespace
}  // namespace keel::platform
