/*
 * Drives LuaUtils.PrepareVideo and LuaUtils.PlayVideo from Lua against a VideoPlayer in a world
 * that moves only when a test steps it. The clips are small JSON files in a temporary folder,
 * which the constructor installs as the packaged application folder. Lua functions made by
 * note(tag) append to the table calls, and the tests compare its joined text before and after
 * world.step, which tells an answer given at once from one given in a frame.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/app_folders.h"
#include "platform/log/log.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/lua_fixture.h"
#include "platform/scene/world.h"
#include "platform/video/video_player.h"
#include "script_host/lua_utils_lua.h"
#include "support/temp_folder.h"

namespace keel {
namespace {

// A world with a player object `go` (a video player on it), a bare object
// `bare`, and built-in clips "intro" (1 s) and "broken" (the decoder fails).
class VideoTest : public platform::testing::LuaFixture {
protected:
    VideoTest() {
        platform::registerEngineBaseClasses(vm.classes());
        registerLuaUtils(vm.classes());
        // AppFolders::current() is shared state, so it is copied before packaged is changed; the
        // destructor puts the copy back for later tests.
        saved_ = platform::AppFolders::current();
        platform::AppFolders::current().packaged = temp.path();
        writeClip("intro", R"({"length": 1.0})");
        writeClip("broken", R"({"error": "cannot decode"})");
        writeClip("nonsense", R"([1, 2])");
        platform::SceneObject& go = world.createObject("go");
        player = &go.addComponent<platform::VideoPlayer>();
        setGlobal("go", go);
        setGlobal("bare", world.createObject("bare"));
        // The inner parentheses in tostring((...)) cut the arguments to exactly one value, so a
        // function called without arguments records "tag(nil)" instead of raising an error.
        run("calls = {} function note(tag) return function(...) "
            "calls[#calls + 1] = tag .. '(' .. tostring((...)) .. "
            "')' "
            "end end");
    }
    ~VideoTest() override { platform::AppFolders::current() = saved_; }

    void writeClip(const std::string& name, const std::string& body) {
        temp.write("builtin/" + name + ".video", body);
    }
    std::string calls() { return text("return table.concat(calls, ' ')"); }

    test::TempFolder temp;
    platform::AppFolders saved_;
    platform::World world;
    platform::VideoPlayer* player = nullptr;
};

TEST_F(VideoTest, AMissingClipAnswersFalseAtOnceAndNothingWithoutAFunction) {
    run("LuaUtils.PrepareVideo(go, 'missing', note('a'))");
    EXPECT_EQ(calls(), "a(false)");
    run("LuaUtils.PrepareVideo(go, 'missing')");
    // The object bare has no video player, so its function is not called, not even with false
    // after a frame.
    run("LuaUtils.PrepareVideo(bare, 'intro', note('b'))");
    world.step(0.25);
    EXPECT_EQ(calls(), "a(false)");
    EXPECT_FALSE(player->isPrepared());
}

TEST_F(VideoTest, EveryFunctionAddedHearsTheLaterPreparation) {
    run("LuaUtils.PrepareVideo(go, 'intro', note('a')) LuaUtils.PrepareVideo(go, 'intro', "
        "note('b'))");
    EXPECT_EQ(calls(), "");
    world.step(0.25);
    EXPECT_EQ(calls(), "a(true) b(true)");
    EXPECT_TRUE(player->isPrepared());
}

TEST_F(VideoTest, DecoderErrorsAndBadClipFilesAnswerFalse) {
    run("LuaUtils.PrepareVideo(go, 'broken', note('a'))");
    world.step(0.25);
    EXPECT_EQ(calls(), "a(false)");
    platform::CapturingLogSink log;
    run("LuaUtils.PrepareVideo(go, 'nonsense', note('b'))");
    EXPECT_EQ(calls(), "a(false) b(false)");
    // The sink is created after the 'broken' step, so this list holds just what the 'nonsense'
    // call logged.
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"video clip " + temp.file("builtin/nonsense.video") +
                                       " is not a clip description: not a JSON object"});
    run("LuaUtils.PrepareVideo(go, '../escape', note('c'))");
    EXPECT_EQ(calls(), "a(false) b(false) c(false)");
}

TEST_F(VideoTest, PlayCallsItsFunctionAtEachLoopPoint) {
    player->isLooping = true;
    run("LuaUtils.PrepareVideo(go, 'intro') LuaUtils.PlayVideo(go, note('end')) "
        "LuaUtils.PlayVideo(go)");
    // The 1 s clip reaches its end at 1 s and 2 s, giving two calls, and stands 0.25 s into its
    // third round afterwards.
    for (int frame = 0; frame < 10; ++frame)
        world.step(0.25);  // prepared in the first frame, then 2.25 s of play
    EXPECT_EQ(calls(), "end(nil) end(nil)");
    EXPECT_TRUE(player->isPlaying());

    player->isLooping = false;
    // Three of these frames finish the round already begun, giving the third call; the other five
    // add none because playback has stopped.
    for (int frame = 0; frame < 8; ++frame)
        world.step(0.25);
    EXPECT_EQ(calls(), "end(nil) end(nil) end(nil)");
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoTest, WrongArgumentsAndTheIdleOperations) {
    EXPECT_EQ(errorOf("LuaUtils.PrepareVideo(go)"),
              "invalid arguments to method: LuaUtils.PrepareVideo");
    EXPECT_EQ(errorOf("LuaUtils.PrepareVideo(go, 'intro', 5)"),
              "invalid arguments to method: LuaUtils.PrepareVideo");
    EXPECT_EQ(errorOf("LuaUtils.PlayVideo(5)"), "invalid arguments to method: LuaUtils.PlayVideo");
    EXPECT_EQ(value("LuaUtils.LoadAssetInEditor('x', 'Sprite')"), "nil");
    run("LuaUtils.LoadSceneInEditor('x', true) LuaUtils.SysCopy('t') LuaUtils.SetResolution(1, 2)");
}

}  // namespace
}  // namespace keel
