/*
 * Checks Lua and game restarts frame by frame: when the old VM goes, when the new Main runs, what
 * luaData holds afterwards and which requests are ignored. One Lua script serves all tests; it
 * prints what happens and takes its orders through luaData or through small global functions that
 * script() calls. The tests note the frame of a request and compare it with the frames recorded
 * beside the log lines. After the expected start they step on for some frames, so that a second
 * restart would show in the counts.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "game_fixture.h"
#include "script_host/lua_start.h"
#include "startup/script_classes_install.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

// luaData carries the order because it outlives a Lua restart, while Lua globals do not. Main
// overwrites the order with "asked" before it asks, or the next Main would read the same order and
// restart without end. The second RestartLua call is the one to be ignored, and the print after it
// shows that Main runs on.
const char* kMain = R"(
function Main(flag)
  print("Main " .. tostring(flag))
  print("data=[" .. GameMgr.Active.luaData .. "]")
  if RESTART_IN_MAIN then GameMgr.Active:RestartLua() end
  local ask = GameMgr.Active.luaData
  if ask == "lua in main" or ask == "game in main" then
    GameMgr.Active.luaData = "asked"
    if ask == "lua in main" then GameMgr.Active:RestartLua() else GameMgr.Active:RestartGame() end
    GameMgr.Active:RestartLua()
    print("asked in main")
  end
end
function OnLuaDestroy() print("OnLuaDestroy called") end
function SetData(text) GameMgr.Active.luaData = text end
function RestartLuaTwice() GameMgr.Active:RestartLua(); GameMgr.Active:RestartLua() end
function RestartLuaThenGame() GameMgr.Active:RestartLua(); GameMgr.Active:RestartGame() end
function RestartGameTwice() GameMgr.Active:RestartGame(); GameMgr.Active:RestartGame() end
)";

class RestartTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        installScriptClasses();
    }

    // The caller creates the log first, so that the lines of this boot are caught.
    void boot(CapturingLogSink& log) {
        source("lua/main.lua", kMain);
        pack();
        bootFirstScene();
        ASSERT_TRUE(stepUntil([&] { return log.contains("Main true"); }));
    }

    // Runs Lua code in the live VM: a script's call into the game manager.
    void script(std::string_view code) {
        // Checked on each call, since between teardown and the new start there is no host or VM to
        // run code in.
        ASSERT_TRUE(GameMgr::Active);
        LuaStart* host = GameMgr::Active->luaHost();
        ASSERT_TRUE(host && host->vm());
        platform::LuaCallResult result = host->vm()->runString(code);
        ASSERT_TRUE(result.ok()) << result.error;
    }

    // Frame of the first matching line. The result is 0 when there is none, which cannot pass for
    // a frame after a request.
    static std::uint64_t frameOf(const CapturingLogSink& log, std::string_view text) {
        for (const auto& line : log.lines())
            if (line.text.find(text) != std::string::npos)
                return line.frame;
        return 0;
    }
    // Frame of the last matching line, for tests in which Lua is torn down twice and the first
    // teardown is not the one in question.
    static std::uint64_t lastFrameOf(const CapturingLogSink& log, std::string_view text) {
        std::uint64_t last = 0;
        for (const auto& line : log.lines())
            if (line.text.find(text) != std::string::npos)
                last = line.frame;
        return last;
    }
};

TEST_F(RestartTest, LuaRestartTearsDownNextFrameAndStartsAFrameLaterWithMainFalse) {
    CapturingLogSink log;
    boot(log);
    // The handle turns false when the host is destroyed, which a plain pointer could not show. The
    // VM pointer is only compared while its host is alive.
    platform::Handle<LuaStart> oldHost(GameMgr::Active->luaHost());
    platform::LuaVm* oldVm = oldHost->vm();
    // All later frames count from here: asked at frame 10, the teardown is in 11, the new host in
    // 12 and "Main false" in 13.
    const std::uint64_t asked = world().clock().frameCount;
    script("SetData('kept') RestartLuaTwice()");

    // Inside the script's call only the host's object goes inactive.
    ASSERT_TRUE(oldHost);
    EXPECT_FALSE(oldHost->sceneObject().activeInHierarchy());
    EXPECT_EQ(oldHost->vm(), oldVm);
    EXPECT_FALSE(log.contains("OnLuaDestroy called"));

    // Next frame: OnLuaDestroy, the VM disposed, the host's object destroyed.
    world().step(0.25);
    EXPECT_EQ(frameOf(log, "OnLuaDestroy called"), asked + 1);
    EXPECT_FALSE(oldHost);
    EXPECT_EQ(GameMgr::Active->luaHost(), nullptr);
    EXPECT_EQ(world().find("_LuaObj"), nullptr);
    // One frame later a new host starts; its wait for the resident script
    // bundle ends in the frame after.
    world().step(0.25);
    ASSERT_NE(GameMgr::Active->luaHost(), nullptr);
    EXPECT_NE(world().find("_LuaObj"), nullptr);
    EXPECT_FALSE(log.contains("Main false"));
    ASSERT_TRUE(stepUntil([&] { return log.contains("Main false"); }));
    EXPECT_EQ(frameOf(log, "Main false"), asked + 3);
    EXPECT_TRUE(log.contains("data=[kept]"));

    // Eight more frames are enough for the ignored second request to show up as another teardown
    // and start, which takes three.
    for (int i = 0; i < 8; ++i)
        world().step(0.25);
    EXPECT_EQ(log.count("OnLuaDestroy called"), 1);
    EXPECT_EQ(log.count("Main false"), 1);
    EXPECT_EQ(log.count("Main true"), 1);
    EXPECT_EQ(GameMgr::Active->luaData(), "kept");
    EXPECT_FALSE(GameMgr::Active->restarting());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(RestartTest, GameRestartBootsAgainWithMainTrueAndEmptyLuaData) {
    CapturingLogSink log;
    boot(log);
    // Both handles are taken before the request, so the test can tell the destroyed objects from
    // the new ones that fill the same static places.
    platform::Handle<GameMgr> oldGame = GameMgr::Active;
    platform::Handle<Launch> oldLaunch = Launch::Active;
    const std::uint64_t asked = world().clock().frameCount;
    script("SetData('gone') RestartGameTwice()");
    // Drops the "Main true" of the first boot; the next one in the log can only come from the
    // restarted game.
    log.clear();

    world().step(0.25);
    EXPECT_EQ(log.count("OnLuaDestroy called"), 1);
    EXPECT_EQ(world().clock().frameCount, asked + 1);
    // The old manager and boot component are gone in the frame Lua was torn
    // down; the first scene's new boot component has claimed its place.
    world().step(0.25);
    EXPECT_FALSE(oldGame);
    EXPECT_FALSE(oldLaunch);
    ASSERT_TRUE(Launch::alive());

    ASSERT_TRUE(stepUntil([&] { return log.contains("Main true"); }));
    ASSERT_TRUE(GameMgr::Active);
    EXPECT_NE(GameMgr::Active.get(), oldGame.get());
    // A game restart does not keep luaData: "gone" was set before it, and the new Main finds an
    // empty text.
    EXPECT_TRUE(log.contains("data=[]"));
    EXPECT_EQ(GameMgr::Active->luaData(), "");
    for (int i = 0; i < 8; ++i)
        world().step(0.25);
    EXPECT_EQ(log.count("OnLuaDestroy called"), 1);
    EXPECT_EQ(log.count("Main true"), 1);
    EXPECT_FALSE(log.contains("Main false"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(RestartTest, GameRestartPreloadsTheStartBundleAgainBeforeTheStartSceneLoads) {
    CapturingLogSink log;
    boot(log);
    // What an update run leaves: every bundle unloaded, the life table empty.
    ABManager::UpdateManifest(ABManager::Active->Manifest());
    // Without these two checks a bundle left over from the first boot could pass for one that was
    // preloaded again.
    ASSERT_EQ(ABManager::Active->lifeOf(Launch::kStartBundle), nullptr);
    ASSERT_FALSE(ABManager::Active->GetABSync(Launch::kStartBundle));
    const std::uint64_t loadsBefore = platform::SceneManager::shared().loadsStarted();
    script("GameMgr.Active:RestartGame()");
    log.clear();

    bool loadedBeforeSceneLoad = false;
    ASSERT_TRUE(stepUntil([&] {
        // The restart starts two scene loads, the first scene and then the start scene. If the
        // counter stood at 5, the condition holds from 7 on. The state has to be looked at in that
        // frame, since by the time Main runs the bundle would be there in any case.
        if (platform::SceneManager::shared().loadsStarted() > loadsBefore + 1 &&
            !loadedBeforeSceneLoad) {
            ABManager* manager = ABManager::Active.get();
            const std::int16_t* life = manager->lifeOf(Launch::kStartBundle);
            // Three things together: the life entry is back with the value 1, no preload is
            // pending, and the synchronous lookup finds the bundle.
            loadedBeforeSceneLoad = life && *life == 1 && manager->IsPreloadDone() &&
                                    manager->GetABSync(Launch::kStartBundle);
            EXPECT_TRUE(loadedBeforeSceneLoad);
        }
        return log.contains("Main true");
    }));
    EXPECT_TRUE(loadedBeforeSceneLoad);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// A restart asked for inside Main runs once the start has ended, as if asked
// right after Main returned: the rest of Main runs first, the VM that asked
// goes a frame later, and a second request meanwhile is ignored. Here Main
// asks in the start that a Lua restart from a script's call made.
struct RestartInMain {
    const char* ask;
    // Both counts cover the whole test, the first boot included.
    int mainTrue;
    int mainFalse;
    const char* nextData;
};

// GoogleTest finds this function through the namespace of the type; without it a failure would
// show the row as raw bytes.
void PrintTo(const RestartInMain& row, std::ostream* out) {
    *out << row.ask;
}

class RestartInMainTest : public RestartTest,
                          public ::testing::WithParamInterface<RestartInMain> {};

TEST_P(RestartInMainTest, RunsOnceMainHasReturned) {
    const RestartInMain& row = GetParam();
    CapturingLogSink log;
    boot(log);
    // This first restart only brings up a VM whose Main reads the order; the restart under test is
    // the one that Main then asks for.
    script(std::string("SetData('") + row.ask + "') GameMgr.Active:RestartLua()");
    // The line is printed after both requests, so the wait ends in the very frame in which Main
    // ran, and the frame noted below is the frame of the request.
    ASSERT_TRUE(stepUntil([&] { return log.contains("asked in main"); }));
    EXPECT_TRUE(GameMgr::Active->restarting());
    ASSERT_NE(GameMgr::Active->luaHost(), nullptr);
    EXPECT_FALSE(GameMgr::Active->luaHost()->sceneObject().activeInHierarchy())
        << "the host that asked goes inactive in the frame its Main ran";
    const std::uint64_t asked = world().clock().frameCount;
    ASSERT_TRUE(stepUntil([&] {
        return log.count("Main true") == row.mainTrue && log.count("Main false") == row.mainFalse;
    }));
    // The first teardown belongs to the restart from the script call, so the last one is measured.
    EXPECT_EQ(lastFrameOf(log, "OnLuaDestroy called"), asked + 1);
    for (int i = 0; i < 40; ++i)
        world().step(0.25);
    EXPECT_EQ(log.count("OnLuaDestroy called"), 2);
    EXPECT_EQ(log.count("asked in main"), 1);
    EXPECT_EQ(log.count("Main true"), row.mainTrue);
    EXPECT_EQ(log.count("Main false"), row.mainFalse);
    EXPECT_TRUE(log.contains(row.nextData));
    ASSERT_TRUE(GameMgr::Active);
    EXPECT_FALSE(GameMgr::Active->restarting());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// Both rows start with "Main true" from the boot and "Main false" from the script's restart. The
// Lua row adds another false, giving 1 and 2, and keeps "asked"; the game row adds another true,
// giving 2 and 1, and loses the data.
INSTANTIATE_TEST_SUITE_P(Requests, RestartInMainTest,
                         ::testing::Values(RestartInMain{"lua in main", 1, 2, "data=[asked]"},
                                           RestartInMain{"game in main", 2, 1, "data=[]"}));

// A restart asked for while one is under way does nothing: one teardown, one
// new start.
class IgnoredRestartTest : public RestartTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(IgnoredRestartTest, OneTeardownAndOneLuaStart) {
    CapturingLogSink log;
    boot(log);
    script(GetParam());
    // Forty frames leave room for several restarts of about three frames each, so an extra one
    // would be counted.
    for (int i = 0; i < 40; ++i)
        world().step(0.25);
    EXPECT_EQ(log.count("OnLuaDestroy called"), 1);
    EXPECT_EQ(log.count("Main false"), 1);
    EXPECT_EQ(log.count("Main true"), 1);
    ASSERT_TRUE(GameMgr::Active);
    EXPECT_FALSE(GameMgr::Active->restarting());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The third row sets its global in the VM that is about to go. The new VM starts without it, so
// its Main asks for nothing and the counts are the same as in the other rows.
INSTANTIATE_TEST_SUITE_P(Requests, IgnoredRestartTest,
                         ::testing::Values("RestartLuaTwice()", "RestartLuaThenGame()",
                                           "RESTART_IN_MAIN = true RestartLuaTwice()"));

TEST_F(RestartTest, RestartWithoutAScriptHostDoesNothing) {
    CapturingLogSink log;
    source("lua/main.lua", kMain);
    pack();
    bootFirstScene();
    // Stops in the frame in which the manager appears, while its script host is still missing; the
    // next check makes sure of that.
    ASSERT_TRUE(stepUntil([&] { return GameMgr::Active.alive(); }));
    ASSERT_EQ(GameMgr::Active->luaHost(), nullptr);
    // Called from C++ directly, as there is no VM yet for script() to use.
    GameMgr::Active->RestartLua();
    GameMgr::Active->RestartGame();
    EXPECT_FALSE(GameMgr::Active->restarting());
    // The boot that was under way has to finish as usual, with one "Main true" and no teardown.
    ASSERT_TRUE(stepUntil([&] { return log.contains("Main true"); }));
    for (int i = 0; i < 8; ++i)
        world().step(0.25);
    EXPECT_EQ(log.count("Main true"), 1);
    EXPECT_FALSE(log.contains("Main false"));
    EXPECT_FALSE(log.contains("OnLuaDestroy called"));
}

}  // namespace
}  // namespace keel::test
