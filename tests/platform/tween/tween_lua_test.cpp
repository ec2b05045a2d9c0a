/*
 * Drives the tween engine from Lua scripts and checks what comes back in the script, in C++ and in
 * the log. A typical test runs a script that leaves its results in Lua globals, steps the World by
 * hand, then reads the globals through the script helpers. Time passes only through World::step,
 * though completing a tween by hand calls its setter at once. The frame times are quarters and
 * halves of a second, which binary floating point holds exactly, so values can be compared for
 * equality. The later tests cover handles passed between C++ and Lua, rejected arguments and a VM
 * disposed while tweens still run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/log/log.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/frame_driver.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/engine/engine_module.h"
#include "platform/scene/world.h"
#include "platform/tween/lua/tween_lua.h"
#include "platform/tween/tween_engine.h"
#include "support/lua_script_helpers.h"

namespace keel::platform {
namespace {

// A world and a VM prepared as the script host prepares one: the engine's base
// classes, the Tween and Engine modules, then the prelude scripts.
class TweenLuaTest : public ::testing::Test, public keel::test::LuaScriptHelpers {
protected:
    TweenLuaTest() {
        // The reader is set first so that the prelude scripts can be found when startPrelude runs.
        vm->setScriptReader(folderScriptReader(KEEL_SOURCE_DIR "/src/platform/lua/prelude"));
        registerEngineBaseClasses(vm->classes());
        registerTweenModule(*vm);
        registerEngineModule(*vm);
        const LuaCallResult started = startPrelude(*vm);
        // A gtest ASSERT returns early and cannot stand in a constructor. With EXPECT, a prelude
        // that fails is reported with its Lua error and the test body still runs.
        EXPECT_TRUE(started.ok()) << started.error;
        setGlobal("mover", mover);
    }

    // The script helpers work on this one VM, so globals set by one run() are still there for
    // later calls.
    LuaVm& scriptVm() override { return *vm; }

    // Four default steps make one second, enough to finish a one second tween that has no delay.
    void frames(int count, double dt = 0.25) {
        for (int i = 0; i < count; ++i)
            world.step(dt);
    }

    // Members are destroyed in reverse order: the VM goes first, then the World with its tweens,
    // and the log sink last. mover refers into world, so it must stay declared below it.
    CapturingLogSink log;
    World world;
    std::unique_ptr<LuaVm> vm = std::make_unique<LuaVm>();
    SceneObject& mover = world.createObject("mover");
};

// The delay takes the first frame, which ends exactly on it and sets the start value 2. Four
// frames climb through 3, 4 and 5 to 6, and the Yoyo loop needs four more to return to 2. That
// makes nine setter calls; the tenth frame adds none because the tween is already dead.
TEST_F(TweenLuaTest, AChainedFloatTweenWithCallbacks) {
    run(R"(
        values, events = {}, {}
        local v = 2
        tween = Tween.TweenEngine.To(function() return v end,
                                     function(x) v = x; values[#values + 1] = x end, 6, 1)
            :SetEase(Tween.Ease.Linear)
            :SetDelay(0.25)
            :SetLoops(2, Tween.LoopType.Yoyo)
            :OnStart(function() events[#events + 1] = 'start' end)
            :OnStepComplete(Tween.Callback(function() events[#events + 1] = 'step' end))
            :OnComplete(function() events[#events + 1] = 'done' end)
            :OnKill(function() events[#events + 1] = 'kill' end)
    )");
    EXPECT_TRUE(truth("getmetatable(tween) == Tween.Tweener"));
    // The duration is that of one loop: neither the delay nor the second loop is counted in.
    EXPECT_EQ(number("return tween:Duration()"), 1);
    EXPECT_EQ(number("return tween:Loops()"), 2);
    frames(10, 0.25);
    EXPECT_EQ(text("return table.concat(values, ',')"), "2,3,4,5,6,5,4,3,2");
    // A step is reported at the end of each loop, so the last loop gives step, done and kill in
    // that order.
    EXPECT_EQ(text("return table.concat(events, ',')"), "start,step,step,done,kill");
    EXPECT_FALSE(truth("tween:IsActive()"));
}

// OutQuad is 1 - (1 - t)^2, which at t = 0.25 gives 0.4375, and 16 times that is 7. A linear ease
// would give 4.
TEST_F(TweenLuaTest, TheDefaultEaseIsOutQuad) {
    run("value = 0 Tween.TweenEngine.To(function() return 0 end, function(x) value = x end, 16, "
        "1)");
    frames(1, 0.25);
    EXPECT_EQ(number("return value"), 7);
}

TEST_F(TweenLuaTest, SequencesChainFromScripts) {
    run(R"(
        log = {}
        local function add(s) log[#log + 1] = s end
        local a = Tween.TweenEngine.To(function() return 0 end,
                                       function(x) add('a' .. x) end, 2, 0.5):SetEase(Tween.Ease.Linear)
        local b = Tween.TweenEngine.To(Tween.FloatGetter(function() return 0 end),
                                       Tween.FloatSetter(function(x) add('b' .. x) end), 4, 0.5)
            :SetEase(Tween.Ease.Linear)
        seq = Tween.TweenEngine.Sequence()
            :Append(a):AppendInterval(0.25):Append(b)
            :AppendCallback(function() add('end') end)
            :PrependCallback(function() add('begin') end)
        same = rawequal(seq, seq:OnComplete(function() add('done') end))
    )");
    // The setter hands back the very same Lua object, not a new wrapper around the same tween, so
    // rawequal holds.
    EXPECT_TRUE(truth("same"));
    EXPECT_TRUE(truth("getmetatable(seq) == Tween.Sequence"));
    // Five frames cover 0.5 + 0.25 + 0.5 s. The third ends the interval and starts b in the same
    // step, hence b0 before b2. The prepended callback runs first although it was added last.
    frames(5, 0.25);
    EXPECT_EQ(text("return table.concat(log, ' ')"), "begin a1 a2 b0 b2 b4 end done");
}

// The path starts where the transform stands, so its single point gives a straight run of 40 units
// along x, and a quarter of the time brings the object to 10.
TEST_F(TweenLuaTest, ALocalPathFromScripts) {
    run(R"(
        mover.transform.localPosition = Engine.Vector3.New(0, 0, 0)
        reached = nil
        path = Tween.TweenEngine.LocalPath(mover.transform, {Engine.Vector3.New(40, 0, 0)}, 1,
                                           Tween.PathType.CatmullRom, Tween.PathMode.Full3D, 10)
            :SetLookAhead(0.01)
            :SetEase(Tween.Ease.Linear)
            :OnComplete(function() reached = mover.transform.localPosition.x end)
    )");
    EXPECT_TRUE(truth("getmetatable(path) == Tween.Core.PathTweener"));
    frames(1, 0.25);
    EXPECT_EQ(mover.transform().localPosition, (Vec3{10, 0, 0}));
    // The tween is found by the object as well as by its transform, although the script passed
    // only the transform.
    EXPECT_TRUE(truth("Tween.TweenEngine.IsTweening(mover)"));
    EXPECT_TRUE(truth("Tween.TweenEngine.IsTweening(mover.transform)"));
    frames(3, 0.25);
    EXPECT_EQ(number("return reached"), 40);
    // Facing along +x is a quarter turn about y, whose quaternion has y = sin(45 degrees) =
    // sqrt(0.5). That root is not exact in binary, hence the tolerance.
    EXPECT_NEAR(mover.transform().localRotation.y, std::sqrt(0.5), 1e-6);
}

// Pause, Play and Kill return the number of tweens they matched. A target given as the object or
// as its transform counts as mover both times, while the third tween has no target and is left
// out.
TEST_F(TweenLuaTest, ByTargetFromScripts) {
    run(R"(
        hits = 0
        local function t() return Tween.TweenEngine.To(function() return 0 end,
            function() hits = hits + 1 end, 1, 1) end
        t():SetTarget(mover)
        t():SetTarget(mover.transform)
        other = t()
    )");
    EXPECT_EQ(number("return Tween.TweenEngine.Pause(mover)"), 2);
    frames(1);
    // Only the untargeted tween ran in this frame; the two paused ones called no setter.
    EXPECT_EQ(number("return hits"), 1);
    EXPECT_EQ(number("return Tween.TweenEngine.Play(mover)"), 2);
    EXPECT_EQ(number("return Tween.TweenEngine.Kill(mover, true)"), 2);
    // Killing with true completes each tween first, so both setters run once more: 1 + 2 = 3.
    EXPECT_EQ(number("return hits"), 3);
    EXPECT_EQ(number("return Tween.TweenEngine.Kill(mover)"), 0);
    EXPECT_TRUE(truth("other:IsActive()"));
    EXPECT_EQ(number("return Tween.TweenEngine.KillAll()"), 1);
    EXPECT_FALSE(truth("other:IsActive()"));
}

// OnUpdate fails once in each of the two frames, which gives two log entries, and the value still
// reaches 4 * 0.5 = 2.
TEST_F(TweenLuaTest, ACallbackErrorIsLoggedAndTheTweenGoesOn) {
    run(R"(
        value = 0
        Tween.TweenEngine.To(function() return 0 end, function(x) value = x end, 4, 1)
            :SetEase(Tween.Ease.Linear)
            :OnUpdate(function() error('update failed') end)
    )");
    frames(2);
    EXPECT_EQ(number("return value"), 2);
    EXPECT_EQ(log.errors().size(), 2u);
    // The EXPECT above does not stop the test, so this ASSERT keeps errors()[0] from being read on
    // an empty list.
    ASSERT_FALSE(log.errors().empty());
    EXPECT_NE(log.errors()[0].find("update failed"), std::string::npos);
}

// With a start of 0, the first quarter of the way to 4 sets 1. The -1 stored beforehand shows that
// the setter really ran.
TEST_F(TweenLuaTest, AGetterThatGivesNoNumberStartsFromZero) {
    run(R"(
        value = -1
        Tween.TweenEngine.To(function() return 'x' end, function(x) value = x end, 4, 1)
            :SetEase(Tween.Ease.Linear)
    )");
    frames(1);
    EXPECT_EQ(number("return value"), 1);
    EXPECT_TRUE(log.contains("a tween's float getter returned no number; the tween starts from 0"));
}

// With the last argument true, tags do not count as characters: half of the two visible letters is
// 'a'. The opening tag comes along with it, and the closing tag appears only with the full text.
TEST_F(TweenLuaTest, TextTweensFromScripts) {
    run(R"(
        shown = ''
        Tween.TweenEngine.ToText(function() return shown end, function(t) shown = t end,
                                 '<b>ab</b>', 1, true):SetEase(Tween.Ease.Linear)
    )");
    frames(1, 0.5);
    EXPECT_EQ(text("return shown"), "<b>a");
    frames(1, 0.5);
    EXPECT_EQ(text("return shown"), "<b>ab</b>");
}

// rawequal ignores any __eq metamethod, so it proves that repeated lookups give the same object.
// An unknown name reads as nil and raises no error.
TEST_F(TweenLuaTest, EnumerationsAreOneValueEach) {
    EXPECT_TRUE(truth("rawequal(Tween.Ease.OutQuad, Tween.Ease.OutQuad)"));
    EXPECT_EQ(value("Tween.Ease.InOutBounce"), "InOutBounce");
    EXPECT_EQ(value("Tween.LoopType.Incremental"), "Incremental");
    EXPECT_EQ(value("Tween.PathMode.TopDown2D"), "TopDown2D");
    EXPECT_EQ(value("Tween.RotateMode.FastBeyond360"), "FastBeyond360");
    EXPECT_TRUE(truth("rawequal(Tween.RotateMode.Fast, Tween.RotateMode.Fast)"));
    EXPECT_TRUE(truth("Tween.Ease.Linear ~= Tween.Ease.OutQuad"));
    EXPECT_TRUE(truth("Tween.Ease.Nothing == nil"));
}

// A second library returns and accepts tweens through LibraryBinder. The script gets the metatable
// that fits the kind of tween, and an empty Tween arrives as nil.
TEST_F(TweenLuaTest, OtherBindingsHandTweensToScriptsAndTakeThemBack) {
    float flash = 0;
    Tween made;
    LibraryBinder(vm->classes(), "Probe")
        .function("Flash",
                  [&](double duration) {
                      // The handle is kept in made as well, so that it can be compared with the
                      // one the script passes back and can show what the script changed.
                      made = TweenEngine::of(world).to(0.4f, 0.0f, duration,
                                                       [&flash](float v) { flash = v; });
                      return made;
                  })
        .function("Path",
                  [&] {
                      return TweenEngine::of(world).localPath(mover, {{1, 0, 0}}, 1.0);
                  })
        .function("Sequence", [&] { return TweenEngine::of(world).sequence(); })
        .function("Dead", [] { return Tween(); })
        .function("Same", [&](Tween tween) { return tween == made; });
    run(R"(
        flash = Probe.Flash(0.5)
        chained = rawequal(flash, flash:SetEase(Tween.Ease.Linear):SetLoops(2))
    )");
    EXPECT_TRUE(truth("chained"));
    EXPECT_TRUE(truth("getmetatable(flash) == Tween.Tweener"));
    EXPECT_TRUE(truth("Probe.Same(flash)"));
    EXPECT_EQ(errorOf("Probe.Same(5)"),
              "bad argument #1 to 'Probe.Same' (Tween expected, got number)");
    EXPECT_TRUE(truth("getmetatable(Probe.Path()) == Tween.Core.PathTweener"));
    EXPECT_TRUE(truth("getmetatable(Probe.Sequence()) == Tween.Sequence"));
    EXPECT_TRUE(truth("Probe.Dead() == nil"));
    frames(1);
    // Half of the 0.5 s has passed on a linear ease, so 0.4 has dropped to 0.2.
    EXPECT_EQ(flash, 0.2f);
    // The loop count set by the script shows on the C++ copy, because both handles name one tween.
    EXPECT_EQ(made.loops(), 2);
    run("flash:Kill()");
    EXPECT_FALSE(made.alive());
}

TEST_F(TweenLuaTest, HostileArgumentsAreLuaErrors) {
    run(R"(
        t = Tween.TweenEngine.To(function() return 0 end, function() end, 1, 1)
        seq = Tween.TweenEngine.Sequence()
    )");
    // The entries run in order against the same t and seq, and the checks after the loop still
    // need both. A call added here must fail without ending either of them.
    const char* const calls[] = {
        "t:SetEase(3)",
        "t:SetEase('OutQuad')",
        "t:SetEase(Tween.LoopType.Yoyo)",
        "t:SetLoops('x')",
        "t:SetLoops(2, 1)",
        "t:SetDelay()",
        "t:OnComplete(5)",
        "t:OnComplete(Tween.FloatGetter(function() end))",
        "t:SetTarget(5)",
        "Tween.TweenEngine.To(1, 2, 3, 4)",
        "Tween.TweenEngine.To(nil, function() end, 1, 1)",
        "Tween.TweenEngine.To(function() end, nil, 1, 1)",
        "Tween.TweenEngine.To(function() end, function() end, 'x', 1)",
        "Tween.TweenEngine.LocalPath(mover.transform, {}, 1)",
        "Tween.TweenEngine.LocalPath(mover.transform, {1, 2}, 1)",
        "Tween.TweenEngine.LocalPath(mover, {Engine.Vector3.New(1, 0, 0)}, 1)",
        "Tween.TweenEngine.LocalPath(mover.transform, {Engine.Vector3.New(1, 0, 0)}, 1, 3)",
        "seq:Append(nil)",
        "seq:Append(seq)",
        "seq:Append(Tween.TweenEngine.Sequence())",
        "seq:Insert('x', t)",
        "Tween.Callback(nil)",
        "Tween.Callback(5)",
        "Tween.Tween.SetEase(5, Tween.Ease.Linear)",
        "t.SetDelay(nil, 1)",
        "Tween.TweenEngine.Kill('mover')",
    };
    for (const char* call : calls) {
        EXPECT_NE(errorOf(call), "<no error>") << call;
    }
    EXPECT_EQ(errorOf("Tween.TweenEngine.LocalPath(mover.transform, {}, 1)"),
              "a path needs at least one point");
    EXPECT_EQ(errorOf("seq:Append(seq)"), "a sequence cannot be nested in a sequence");
    EXPECT_EQ(errorOf("t:SetEase(3)"), "invalid arguments to method: Tween.SetEase");
    // Still usable after all that.
    EXPECT_TRUE(truth("t:IsActive()"));
    // The empty sequence has no length, so this step finishes it, while t with its one second
    // lives on.
    frames(1);
    EXPECT_EQ(
        errorOf("seq:Append(Tween.TweenEngine.To(function() return 0 end, function() end, 1, 1))"),
        "<no error>");  // a finished sequence takes nothing and says nothing
}

// A tween of 0.25 s is dead after one frame. Its setters still return something to chain on, so
// the calls can follow each other as on a live tween.
TEST_F(TweenLuaTest, ADeadTweenAnswersWithoutErrors) {
    run(R"(
        t = Tween.TweenEngine.To(function() return 0 end, function() end, 1, 0.25)
    )");
    frames(1);
    EXPECT_FALSE(truth("t:IsActive()"));
    EXPECT_EQ(errorOf("t:SetEase(Tween.Ease.Linear):SetDelay(1):Kill(true) t:Complete() t:Pause()"),
              "<no error>");
    EXPECT_EQ(value("t"), "Tween (dead)");
}

// Both tweens loop for ever, so they do not finish by themselves before the VM ends. The sequence
// counts as one live tween; its callback and interval add nothing to the count.
TEST_F(TweenLuaTest, TweensAndTheirFunctionsDieWithTheirVm) {
    run(R"(
        calls = 0
        local function count() calls = calls + 1 end
        forever = Tween.TweenEngine.To(function() return 0 end, count, 1, 0.5):SetLoops(-1)
        Tween.TweenEngine.Sequence():AppendCallback(count):AppendInterval(1):SetLoops(-1)
    )");
    frames(1);
    TweenEngine& engine = TweenEngine::of(world);
    EXPECT_EQ(engine.liveCount(), 2u);
    // A handle kept on the C++ side, as a component would keep one.
    LuaFunctionRef kept;
    {
        lua_State* L = vm->state();
        lua_getglobal(L, "tostring");
        // fromStack leaves the value on the stack, so the pop below is needed to bring the stack
        // back to its earlier height.
        kept = LuaFunctionRef::fromStack(L, -1);
        lua_pop(L, 1);
    }
    // This tween is made by C++ and only holds a reference to a Lua function, so it must outlive
    // the VM. Its ten seconds carry it well past the four frames below.
    Tween outside = engine.to(0.0f, 1.0f, 10.0, [kept](float v) { kept.callOrLog(v); });
    vm->dispose();
    // A reference that outlives its VM has to report itself dead, since the function behind it is
    // gone.
    EXPECT_FALSE(kept.alive());
    EXPECT_EQ(engine.liveCount(), 1u);  // the scripts' tweens went with their VM
    frames(4);
    EXPECT_TRUE(outside.alive());  // its Lua function is skipped, the tween runs on
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
}  // namespace keel::platform
