/*
 * Checks what scripts find in the Lua global tables: class tables built on first use, platform
 * components fetched by type name, engine events, the byte type, the debug log and the profiler.
 * Several tests depend on whether a script has named a class yet, so they look with rawget, which
 * does not trigger the building, and name the class afterwards. Tests that need an untouched state
 * make their own World and ScriptVm, in that order, so the VM is destroyed first. The debug log
 * keeps its lines in static state that outlives a test, so its fixture resets it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/lua/frame_driver.h"
#include "platform/lua/script_reader.h"
#include "platform/scene/scene_builder.h"
#include "platform/skeleton/skeleton_animation.h"
#include "platform/skeleton/skeleton_components.h"
#include "platform/text_animation/text_animation.h"
#include "platform/video/video_player.h"
#include "script_host/events/lua_profiler.h"
#include "script_host/lua_debug_log.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

// ---- types registered on first use -------------------------------------------------

class DeclaredTypesTest : public EventFixture {};

// The order of these lines matters, because naming a class changes what later lines see. Reading
// Skeleton.SkeletonAnimation builds the whole Skeleton group, AnimationState included, and leaves
// Engine.Camera unbuilt until the line that uses it.
TEST_F(DeclaredTypesTest, AClassTableIsBuiltWhenAScriptFirstReachesIt) {
    EXPECT_TRUE(lua.truth("rawget(Skeleton, 'SkeletonAnimation') == nil"));
    EXPECT_TRUE(lua.truth("rawget(Skeleton, 'AnimationState') == nil"));
    EXPECT_TRUE(lua.truth("rawget(Engine, 'Camera') == nil"));
    EXPECT_TRUE(lua.truth("type(Skeleton.SkeletonAnimation) == 'table'"));
    EXPECT_TRUE(lua.truth("rawget(Skeleton, 'AnimationState') ~= nil"))
        << "its group is built with it";
    EXPECT_TRUE(lua.truth("rawget(Engine, 'Camera') == nil")) << "other groups wait";
    EXPECT_TRUE(lua.truth("Skeleton.SkeletonAnimation == Skeleton.SkeletonAnimation"));
    // An unknown name and a key that is not a string both fall through to nil instead of raising
    // an error, so scripts can test whether a type exists.
    EXPECT_TRUE(lua.truth("Skeleton.NoSuchType == nil and Skeleton[1] == nil"));
    EXPECT_TRUE(lua.truth("type(Engine.Camera.Render) == 'function'"));
    EXPECT_TRUE(lua.truth("__keel_declared_types == nil"));
}

TEST_F(DeclaredTypesTest, ScriptsDriveASkeletonAndHearItsCompletionsThroughADelegate) {
    auto& skeleton = object.addComponent<platform::SkeletonAnimation>();
    platform::SkeletonData data;
    data.animations.push_back({"attack", 0.5, {}});
    skeleton.setData(data);
    // Names the class before the component is handed to Lua. The tests further down cover the
    // other order, where the component comes first.
    lua.run("assert(Skeleton.SkeletonAnimation)");
    lua.setGlobal("skeleton", skeleton);
    // The delegate is kept in the global done because RemoveComplete further down needs the same
    // one. Track 2 is used so that the index in the recorded line cannot be mistaken for a default
    // of 0.
    lua.run(R"(
        local state = skeleton.AnimationState
        done = Skeleton.TrackEntryDelegate(function(entry)
            calls[#calls + 1] = entry.AnimationName .. ' ' .. entry.TrackIndex
        end)
        state:AddComplete(done)
        entry = state:SetAnimation(2, 'attack', false)
        skeleton.timeScale = 2)");
    EXPECT_EQ(skeleton.timeScale, 2.0);
    // At a time scale of 2 a step of 0.25 moves the track by 0.5, the full length of attack, so it
    // completes in this one frame.
    world.step(0.25);
    EXPECT_EQ(calls(), std::vector<std::string>{"attack 2"});
    EXPECT_EQ(lua.number("return entry.TrackTime"), 0.5);
    EXPECT_NE(lua.errorOf("skeleton.AnimationState:SetAnimation(0, 'run', true)")
                  .find("animation not found: run"),
              std::string::npos);
    lua.run("skeleton.AnimationState:RemoveComplete(done)");
    lua.run("skeleton.AnimationState:SetAnimation(0, 'attack', false)");
    // With the time scale still 2 the track moves by 1.0 and passes its end again. The list stays
    // at one line because the delegate was removed.
    world.step(0.5);
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_NE(lua.errorOf("Skeleton.TrackEntryDelegate(5)"), "<no error>");
}

// A skeleton component reaches scripts by its short type name before any
// script has named its class; it must answer with its class's members all the
// same, so that what SkeletonHelper does to it can be read.
TEST(DeclaredTypesSkeletonTest, ASkeletonFetchedByItsTypeNameShowsItsState) {
    // Has to come before the scene and the scripts below, which ask for SkeletonAnimation by its
    // type name.
    platform::registerSkeletonComponents();
    // timeScale is the value expected at the first read: 2 where the scene's fields set it, 1
    // where a script adds the component and nothing has been set.
    struct Case {
        const char* how;
        const char* fetch;
        double timeScale;
    } const cases[] = {
        {"built by a scene", "Engine.SceneObject.Find('body'):GetComponent('SkeletonAnimation')",
         2},
        {"added by a script", "Engine.SceneObject.New('added'):AddComponent('SkeletonAnimation')",
         1},
        {"fetched again once the added one was collected", R"((function()
            local o = Engine.SceneObject.New('again')
            o:AddComponent('SkeletonAnimation')
            collectgarbage() collectgarbage()
            return o:GetComponent('SkeletonAnimation')
        end)())",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new world and a new VM for each case. In a shared VM the class table built by the
        // first case would hide a failure in the others.
        platform::World world;
        platform::SceneBuilder(world).instantiate(platform::Json::parse(R"({"name": "body",
            "components": [{"type": "SkeletonAnimation", "fields": {"timeScale": 2,
                "animations": [{"name": "idle", "duration": 1}, {"name": "hit", "duration": 0.5}]}}]})"));
        ScriptVm lua;
        lua.run(std::string("sa = ") + c.fetch);
        EXPECT_EQ(lua.number("return sa.timeScale"), c.timeScale);
        lua.run("SkeletonHelper.Pause(sa)");
        EXPECT_EQ(lua.number("return sa.timeScale"), 0);
        lua.run("SkeletonHelper.Resume(sa)");
        // Resume sets the scale to 1 and does not restore the earlier value: the skeleton built by
        // the scene goes from 2 to 0 to 1.
        EXPECT_EQ(lua.number("return sa.timeScale"), 1);
        // Stands last because it is the first line to name the class, which builds its table. The
        // reads above had to work without that.
        EXPECT_TRUE(lua.truth("rawequal(getmetatable(sa), Skeleton.SkeletonAnimation)"));
    }
}

TEST(DeclaredTypesSkeletonTest, WritesAndPlaysOnASceneSkeletonAreSeenFromScripts) {
    platform::registerSkeletonComponents();
    platform::World world;
    platform::SceneObject* body = platform::SceneBuilder(world).instantiate(platform::Json::parse(
        R"({"name": "body", "components": [{"type": "SkeletonAnimation",
            "fields": {"animations": [{"name": "hit", "duration": 0.5}]}}]})"));
    // instantiate returns a pointer that is dereferenced below, so the test stops here when the
    // scene was not built.
    ASSERT_NE(body, nullptr);
    ScriptVm lua;
    lua.run("sa = Engine.SceneObject.Find('body'):GetComponent('SkeletonAnimation')");
    lua.run("sa.timeScale = 3");
    // Reads the component from the C++ side, which shows that the script wrote to the real one and
    // not to a copy held in Lua.
    EXPECT_EQ(body->getComponent<platform::SkeletonAnimation>()->timeScale, 3.0);
    lua.run("SkeletonHelper.Play(sa, 'hit', true)");
    // Play is expected to use track 0 and to pass its third argument on as the loop flag.
    EXPECT_EQ(lua.text("return sa.AnimationState:GetCurrent(0).AnimationName"), "hit");
    EXPECT_TRUE(lua.truth("sa.AnimationState:GetCurrent(0).Loop"));
}

// A skeleton's renderer is a Renderer to scripts as well: its sorting and
// its materials, shared and its own, are the members Engine.Renderer has.
TEST(DeclaredTypesSkeletonTest, ASceneSkeletonRendererHasTheRendererMembers) {
    platform::registerSkeletonComponents();
    struct Case {
        const char* member;
        const char* script;  // run before the check
        const char* expression;
        const char* expected;
    } const cases[] = {
        {"sortingLayerName", "", "r.sortingLayerName", "Front"},
        {"sortingOrder", "r.sortingOrder = 5", "r.sortingOrder", "5"},
        {"sharedMaterial", "", "r.sharedMaterial.name .. ' ' .. r.sharedMaterial.shader",
         "skin unlit"},
        {"sharedMaterial set", "r.sharedMaterial = Engine.Material.New('glow', 'additive')",
         "r.sharedMaterials[1].shader .. ' ' .. r.sharedMaterials[2].name", "additive cape"},
        {"sharedMaterials", "", "#r.sharedMaterials .. ' ' .. r.sharedMaterials[2].name", "2 cape"},
        {"material", "r.material:SetFloat('_FillPhase', 0.5)",
         "r.material:GetFloat('_FillPhase') .. ' ' .. r.material.shader", "0.5 unlit"},
        {"materials", "", "#r.materials .. ' ' .. r.materials[2].name", "2 cape (Instance)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        platform::World world;
        platform::SceneObject* body = platform::SceneBuilder(world).instantiate(
            platform::Json::parse(R"({"name": "body", "components": [{"type": "SkeletonRenderer",
                "fields": {"sortingLayerName": "Front", "sortingOrder": 2, "materials": [
                    {"name": "skin", "shader": "unlit", "floats": {"_FillPhase": 0}},
                    {"name": "cape"}]}}]})"));
        ASSERT_NE(body, nullptr);
        ScriptVm lua;
        // Here the class is named before the component is fetched, so the members come from a
        // class table that is already built.
        lua.run("assert(Skeleton.SkeletonRenderer)");
        lua.run("r = Engine.SceneObject.Find('body'):GetComponent('SkeletonRenderer')");
        lua.run(c.script);
        EXPECT_EQ(lua.value(c.expression), c.expected);
        EXPECT_TRUE(lua.truth("rawequal(getmetatable(r), Skeleton.SkeletonRenderer)"));
    }
}

// ---- engine events, byte type ----------------------------------------------------

TEST_F(DeclaredTypesTest, EveryDeclaredPathBuildsItsClassTable) {
    // The paths are evaluated in one VM, so a class whose group was built by an earlier path is
    // simply found again.
    for (const char* path :
         {"Skeleton.SkeletonAnimation", "Skeleton.AnimationState", "Skeleton.SkeletonRenderer",
          "Engine.Camera", "Engine.AudioSource", "Engine.VideoPlayer", "Engine.TextAnimation"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(lua.value(std::string("type(") + path + ")"), "table");
    }
}

// Components of the platform that scenes and packages put on objects reach
// scripts with their class's members before any script has named the class.
TEST(DeclaredComponentsTest, AreReadAndDrivenFromTheirFirstUse) {
    // add is a plain function pointer, so the lambdas below must not capture anything. They
    // receive the object to work on as their argument.
    struct Case {
        const char* typeName;
        void (*add)(platform::SceneObject&);
        const char* firstUse;
        const char* expected;
    } const cases[] = {
        {"AudioSource",
         [](platform::SceneObject& o) { o.addComponent<platform::AudioSource>().setVolume(0.25f); },
         "c.volume .. ' ' .. tostring(c.isPlaying) .. ' ' .. c.priority", "0.25 false 128"},
        {"VideoPlayer",
         [](platform::SceneObject& o) {
             o.addComponent<platform::VideoPlayer>().clip = platform::VideoClip{"intro", 2, ""};
         },
         "c.clipName .. ' ' .. tostring(c.isLooping) .. ' ' .. tostring(c.isPrepared)",
         "intro false false"},
        {"TextAnimation",
         [](platform::SceneObject& o) { o.addComponent<platform::TextAnimation>(); },
         "tostring(c.isPlaying) .. ' ' .. c.duration .. ' ' .. tostring(c.preset)", "false 1 nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        platform::World world;
        c.add(world.createObject("holder"));
        ScriptVm lua;
        lua.run(std::string("c = Engine.SceneObject.Find('holder'):GetComponent('") + c.typeName +
                "')");
        // Fetching the component must not have built its class table yet. This check has to come
        // before the first use and before the line that names the class.
        EXPECT_TRUE(lua.truth(std::string("rawget(Engine, '") + c.typeName + "') == nil"));
        EXPECT_EQ(lua.text(std::string("return ") + c.firstUse), c.expected);
        // The metatable of the component fetched earlier must be the very table that the path now
        // yields, not a second one built for the name.
        EXPECT_TRUE(lua.truth(std::string("rawequal(getmetatable(c), Engine.") + c.typeName + ")"));
    }
}

TEST(DeclaredComponentsTest, AnAudioSourcePlaysAndStopsForScripts) {
    platform::World world;
    auto& source = world.createObject("holder").addComponent<platform::AudioSource>();
    ScriptVm lua;
    lua.run("c = Engine.SceneObject.Find('holder'):GetComponent('AudioSource')");
    // Pitch and volume are given values outside their ranges on purpose. They are accepted without
    // an error and stored at the nearest limit, so -1 becomes a volume of 0.
    lua.run("c.loop = true c.pitch = 9 c.volume = -1 c:Play()");
    EXPECT_TRUE(source.loop());
    EXPECT_EQ(source.pitch(), platform::AudioSource::kMaxPitch) << "kept within its range";
    EXPECT_EQ(source.volume(), 0.0f);
    EXPECT_FALSE(source.isPlaying()) << "no clip, nothing plays";
    // A value of the wrong type is an error, unlike a number that is out of range. Writing to a
    // read-only member is an error as well, with the member and its class named in the message.
    EXPECT_NE(lua.errorOf("c.clip = 5"), "<no error>");
    EXPECT_EQ(lua.errorOf("c.isPlaying = true"),
              "variable 'isPlaying' of AudioSource is read-only");
}

// The engine kinds that game scripts name, in a VM prepared as the host
// prepares one.
TEST_F(DeclaredTypesTest, TheEngineKindsScriptsUseAreThere) {
    // KEEL_SOURCE_DIR must expand to a string literal, because it is joined to the path at compile
    // time. The reader has to be set before startPrelude, which loads the scripts through it.
    lua.vm.setScriptReader(
        platform::folderScriptReader(KEEL_SOURCE_DIR "/src/platform/lua/prelude"));
    ASSERT_TRUE(platform::startPrelude(lua.vm).ok());
    for (const char* kind : {"Light",           "Physics",
                             "Resolution",      "SleepTimeout",
                             "Input",           "KeyCode",
                             "QualitySettings", "Resources",
                             "Random",          "Rect",
                             "LogType",         "Caching",
                             "RuntimePlatform", "NetworkReachability",
                             "SystemLanguage",  "SystemInfo",
                             "DataAsset",       "UI.BaseMeshEffect",
                             "UI.Shadow",       "UI.Outline"}) {
        // Names with a dot, such as UI.Shadow, are reached through a table nested in Engine.
        SCOPED_TRACE(kind);
        EXPECT_EQ(lua.value(std::string("type(Engine.") + kind + ")"), "table");
    }
    EXPECT_EQ(lua.value("type(Tween.RotateMode)"), "table");
}

TEST_F(DeclaredTypesTest, EngineEventsCallTheirListenersWithTheirOneValue) {
    CapturingLogSink log;
    // The extra brackets in tostring((...)) cut the arguments to exactly one, so an event without
    // a value records 'nil' instead of failing in tostring. add returns the function because
    // RemoveListener needs the same one to find it.
    lua.run(R"(
        local function add(event, tag)
            local f = function(...) calls[#calls + 1] = tag .. ' ' .. tostring((...)) end
            event:AddListener(f)
            return f
        end
        local plain, text = Engine.Events.Event.New(), Engine.Events.EventString.New()
        local number, flag = Engine.Events.EventFloat.New(), Engine.Events.EventBool.New()
        add(plain, 'none') add(text, 'text') add(number, 'float') add(flag, 'bool')
        plain:Invoke() text:Invoke('hi') number:Invoke(0.5) flag:Invoke(true)
        local removed = add(text, 'removed')
        text:RemoveListener(removed)
        text:AddListener(function() error('listener failed', 0) end)
        add(text, 'after')
        text:Invoke('again')
        count = text.listenerCount
        text:RemoveAllListeners()
        text:Invoke('gone'))");
    // 'removed' is taken off before the second Invoke and leaves no line. 'after again' follows
    // the failing listener, and 'gone' reaches nobody once the listeners are cleared.
    EXPECT_EQ(calls(), (std::vector<std::string>{"none nil", "text hi", "float 0.5", "bool true",
                                                 "text again", "after again"}));
    // At that point text has three listeners: the first one, the failing one and 'after'.
    EXPECT_EQ(lua.number("return count"), 3);
    EXPECT_EQ(errorsWith(log, "listener failed"), 1) << "the other listeners still run";
    EXPECT_NE(lua.errorOf("Engine.Events.Event.New():AddListener(5)"), "<no error>");
}

TEST_F(DeclaredTypesTest, TheByteTypeMakesByteArrays) {
    EXPECT_EQ(lua.number("return Base.Byte.MaxValue - Base.Byte.MinValue"), 255);
    EXPECT_EQ(lua.number("return Base.Byte.NewArray(3).Length"), 3);
    // A negative length has to raise an error in the script instead of yielding an array.
    EXPECT_NE(lua.errorOf("Base.Byte.NewArray(-1)"), "<no error>");
}

// ---- debug log and profiler ------------------------------------------------------

class DebugLogTest : public EventFixture {
protected:
    // The enabled flag and the kept lines are static, so a test would otherwise start with
    // whatever the one before it left. Switching the log on here also covers a test that ended
    // with it off.
    DebugLogTest() {
        LuaDebugLog::setEnabled(true);
        LuaDebugLog::clearRecentLines();
    }
    ~DebugLogTest() override { LuaDebugLog::clearRecentLines(); }
};

TEST_F(DebugLogTest, ScriptsReadTheLinesOfTheDebugLog) {
    CapturingLogSink log;
    LuaDebugLog::write("from the host");
    lua.run("DebugLog.Log('from a script')");
    EXPECT_EQ(lua.text("return table.concat(DebugLog.Lines(), '|')"),
              "from the host|from a script");
    // A line written by a script goes to the platform's log too, not just to the list that scripts
    // read back.
    EXPECT_TRUE(log.contains("from a script"));
    LuaDebugLog::setEnabled(false);
    lua.run("DebugLog.Log('while off')");
    EXPECT_FALSE(lua.truth("DebugLog.IsEnabled()"));
    // Still the two lines from before: a line logged while the log is off is dropped, and
    // switching it off does not clear what was kept.
    EXPECT_EQ(lua.number("return #DebugLog.Lines()"), 2);
    LuaDebugLog::setEnabled(true);
    for (std::size_t i = 0; i < LuaDebugLog::kKeptLines + 5; ++i)
        LuaDebugLog::write("line " + std::to_string(i));
    EXPECT_EQ(lua.number("return #DebugLog.Lines()"), LuaDebugLog::kKeptLines);
    EXPECT_EQ(lua.text("return DebugLog.Lines()[1]"), "line 5");
    lua.run("DebugLog.Clear()");
    EXPECT_EQ(lua.number("return #DebugLog.Lines()"), 0);
}

TEST(LuaProfilerTest, SumsNestedNamedSamplesAndReportsThem) {
    double now = 0.0;
    // The profiler reads its time from this function, so the test moves the clock by setting now
    // and the sums come out exact.
    LuaProfiler profiler([&now] { return now; });
    profiler.beginSample("frame");
    now = 0.5;
    profiler.beginSample("ai");
    now = 0.75;
    profiler.endSample();
    profiler.beginSample("ai");
    now = 1.0;
    profiler.endSample();
    profiler.endSample();
    // frame runs from 0 to 1 and includes the time spent in the samples nested in it. ai runs from
    // 0.5 to 0.75 and from 0.75 to 1, two calls that add up to 0.5. The outer sample is listed
    // first although it closes last.
    EXPECT_EQ(profiler.report(), "frame: 1 call, 1.000000 s\nai: 2 calls, 0.500000 s\n");
    EXPECT_THROW(profiler.endSample(), std::runtime_error);
    EXPECT_THROW(profiler.beginSample(""), std::runtime_error);
    // Fills the nesting to its limit, so the next begin must throw. This works out only if nothing
    // is open at the start, which also shows that the rejected empty name left no sample behind.
    for (std::size_t i = 0; i < LuaProfiler::kMaxOpenSamples; ++i)
        profiler.beginSample("deep");
    EXPECT_THROW(profiler.beginSample("deep"), std::runtime_error);
    // Reset is called with the samples of the loop still open, and the report must be empty all
    // the same.
    profiler.reset();
    EXPECT_EQ(profiler.report(), "");
}

TEST_F(DebugLogTest, TheProfilerGlobalBeginsAndEndsSamples) {
    lua.run("Profiler.BeginSample('tick') Profiler.EndSample()");
    // rfind with position 0 tests for a prefix. The seconds after it are real elapsed time and
    // differ from run to run, so they are left out of the comparison.
    EXPECT_EQ(lua.text("return Profiler.Report()").rfind("tick: 1 call, ", 0), 0u);
    EXPECT_EQ(lua.errorOf("Profiler.EndSample()"), "EndSample without an open sample");
    lua.run("Profiler.Reset()");
    EXPECT_EQ(lua.text("return Profiler.Report()"), "");
}

}  // namespace
}  // namespace keel::test
