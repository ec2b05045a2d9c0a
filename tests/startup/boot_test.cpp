/*
 * Boots a packed game frame by frame and checks the start-up chain from the first scene through
 * the start scene to Lua's Main, and the way back down through the script host's teardown. A
 * typical test overrides sources, packs, boots scene 0 and steps the world until a log line or a
 * live GameMgr shows that the wanted stage is reached. Overrides must come before pack() and
 * device settings before the boot, since the boot reads them. The later tests end the host by
 * Destroy(), by dropping the world or by a script destroying its object, and check what is still
 * allowed to run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game_fixture.h"
#include "platform/ui/event_system.h"
#include "script_host/lua_start.h"
#include "startup/script_classes_install.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

const char* kMain = R"(
function Main(flag) print("Main " .. tostring(flag)) end
function OnLuaDestroy() print("OnLuaDestroy called") end
)";

class BootTest : public GameFixture {};

TEST_F(BootTest, FirstSceneBootsThroughStartSceneToMainWithTrue) {
    CapturingLogSink log;
    source("lua/main.lua", kMain);
    pack();
    bootFirstScene();
    // Main's own print is the sign that the whole chain has run, and "true" is the flag it was
    // called with. The address and port checked below come from the fixture's default
    // GameConfig.json.
    ASSERT_TRUE(stepUntil([&] { return log.contains("Main true"); }));
    EXPECT_TRUE(Launch::alive());
    ASSERT_TRUE(GameMgr::Active);
    EXPECT_EQ(GameMgr::Active->GetIp(), "10.0.0.1");
    EXPECT_EQ(GameMgr::Active->GetPort(), 7001);
    EXPECT_TRUE(LuaSdk::Active);
    EXPECT_NE(world().find("5a0e9c2f7b3d41e8a6f2c9d07b1e4a36"), nullptr);
    EXPECT_NE(world().find("_LuaObj"), nullptr);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(BootTest, StartupRunsBeforeThePreloadAndTheSceneLoadStartsInTheFrameThePreloadEnds) {
    source("lua/main.lua", kMain);
    pack();
    bootFirstScene();
    bool sawLifeBeforeInit = false;
    std::uint64_t preloadDoneFrame = 0, loadFrame = 0;
    // Taken after the first scene was asked for, so that only a later load, the start scene's,
    // raises the count.
    std::uint64_t loadsAtBoot = platform::SceneManager::shared().loadsStarted();
    // The predicate runs once before each step, which makes it a per-frame sampler as well as the
    // stop condition.
    ASSERT_TRUE(stepUntil([&] {
        ABManager* m = ABManager::Active.get();
        // The flag is never cleared, so a single frame in which the bundle is already tracked
        // while ResMgr is not initialised fails the test.
        if (m && m->lifeOf("scenes/start") && !ResMgr::init)
            sawLifeBeforeInit = true;
        const auto frame = world().clock().frameCount;
        // Zero means "not seen yet", so only the first frame that shows the finished preload is
        // kept. loadFrame works the same way.
        if (m && m->lifeOf("scenes/start") && m->IsPreloadDone() && !preloadDoneFrame)
            preloadDoneFrame = frame;
        if (!loadFrame && platform::SceneManager::shared().loadsStarted() > loadsAtBoot)
            loadFrame = frame;
        return GameMgr::Active.alive();
    }));
    EXPECT_FALSE(sawLifeBeforeInit);
    // Needed beside the next check: two frames that were never recorded would both be 0 and
    // compare equal.
    EXPECT_NE(preloadDoneFrame, 0u);
    EXPECT_EQ(loadFrame, preloadDoneFrame);
}

TEST_F(BootTest, GameManagerSetsScreenAndDragThreshold) {
    source("lua/main.lua", kMain);
    pack();
    // Set after the fixture's SetUp, which puts a fresh Device in place, and before the boot, in
    // which GameMgr reads the dpi for the drag threshold.
    platform::Device::current().dpi = 480;
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return GameMgr::Active.alive(); }));
    EXPECT_EQ(platform::Device::current().vSyncCount, 2);
    EXPECT_EQ(platform::Device::current().sleepTimeout, platform::Device::kNeverSleep);
    ASSERT_NE(platform::EventSystem::current(), nullptr);
    EXPECT_EQ(platform::EventSystem::current()->pixelDragThreshold, 21);
    // The rows fit 7 pixels per 160 dpi with the fraction dropped: 480 gives exactly 21, while 400
    // gives 17.5 and so 17. A dpi of 0 gives a threshold of 0.
    for (auto [dpi, threshold] : {std::pair{480.0, 21}, {400.0, 17}, {0.0, 0}, {160.0, 7}}) {
        EXPECT_EQ(GameMgr::dragThresholdFor(dpi), threshold) << dpi;
    }
}

TEST_F(BootTest, SecondGameManagerDestroysItsOwnObject) {
    source("lua/main.lua", kMain);
    pack();
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return GameMgr::Active.alive(); }));
    GameMgr* first = GameMgr::Active.get();
    platform::SceneObject& second = world().createObject("second");
    second.addComponent<GameMgr>();
    // The handle turns false once the object is destroyed, whereas the reference above must not be
    // used after the step.
    platform::Handle<platform::SceneObject> secondHandle(&second);
    world().step(0.25);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(GameMgr::Active.get(), first);
}

// Scene 0 holds GameMgr itself and no Launch, which is the case where the check runs. The first
// boot finds no stored build, empties the download folder and stores 3, the build in the fixture's
// GameConfig.json. The second boot finds the same 3 and must leave the folder alone.
TEST_F(BootTest, NewPackageCheckRunsOnlyWithoutABootComponent) {
    source("lua/main.lua", kMain);
    source("scenes/0.json",
           R"({"name":"direct","objects":[{"name":"GameMgr","components":[{"type":"GameMgr"}]}]})");
    pack();
    const std::string downloads = folders_.persistent + "/QxiTd";
    std::filesystem::create_directories(downloads);
    platform::replaceFileAtomically(downloads + "/stale", std::string_view("x"));
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return ResMgr::init; }));
    EXPECT_FALSE(std::filesystem::exists(downloads + "/stale"));
    EXPECT_EQ(platform::Preferences::shared().getInt("_NewInfo"), 3);

    // The same build again: nothing is deleted.
    world_.reset();
    // Without this the flag left true by the first boot would end the stepUntil below at once,
    // before the second boot had done its work.
    ResMgr::Reset();
    std::filesystem::create_directories(downloads);
    platform::replaceFileAtomically(downloads + "/kept", std::string_view("x"));
    // Opened again on the same folder, so the second boot works with the build number that the
    // first one stored. The content is not packed again, which keeps the build the same.
    platform::Preferences::shared().open(folders_.persistent);
    world_ = std::make_unique<platform::World>();
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return ResMgr::init; }));
    EXPECT_TRUE(std::filesystem::exists(downloads + "/kept"));
}

TEST_F(BootTest, BootThroughTheFirstSceneSkipsTheNewPackageCheck) {
    source("lua/main.lua", kMain);
    pack();
    const std::string downloads = folders_.persistent + "/QxiTd";
    std::filesystem::create_directories(downloads);
    platform::replaceFileAtomically(downloads + "/kept", std::string_view("x"));
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return GameMgr::Active && GameMgr::Active->luaHost(); }));
    EXPECT_TRUE(std::filesystem::exists(downloads + "/kept"));
    // The default of -1 comes back only because the key was never written, so the check was
    // skipped and did not merely find nothing to delete.
    EXPECT_EQ(platform::Preferences::shared().getInt("_NewInfo", -1), -1);
}

TEST_F(BootTest, MissingOrBrokenGameConfigIsLoggedAndDefaultsUsed) {
    source("lua/main.lua", kMain);
    // Replaces the fixture's default config, as sources are kept by name. The boot must still
    // reach Main, with port 0 and exactly one error line.
    source("GameConfig.json", "{not json");
    pack();
    CapturingLogSink log;
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return log.contains("Main true"); }));
    EXPECT_EQ(GameMgr::Active->GetPort(), 0);
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(BootTest, AStartSceneWithoutAGameManagerIsAnErrorLine) {
    source("lua/main.lua", "function Main() print('never') end");
    source("bundles/scenes/start/content.json",
           R"({"assets":{"start.scene.json":{"name":"assets/scenes/start.scene"}}})");
    source("bundles/scenes/start/start.scene.json",
           R"({"name":"start","objects":[{"name":"Nothing"}]})");
    pack();
    CapturingLogSink log;
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return !log.errors().empty(); }));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"the start scene assets/scenes/start.scene "
                                                     "has no GameMgr: nothing starts the scripts"});
    EXPECT_FALSE(log.contains("never"));
}

// The top level of main.lua runs and prints first. The complaint about the absent Main is looked
// for after one more step.
TEST_F(BootTest, MissingMainIsLogged) {
    source("lua/main.lua", "print('no main here')");
    pack();
    CapturingLogSink log;
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return log.contains("no main here"); }));
    world().step(0.25);
    EXPECT_TRUE(log.contains("main.lua defines no function Main"));
}

TEST_F(BootTest, TeardownCallsOnLuaDestroyOnceAndKillsEveryHandle) {
    source("lua/main.lua", kMain);
    pack();
    CapturingLogSink log;
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return log.contains("Main true"); }));
    LuaStart* host = GameMgr::Active->luaHost();
    ASSERT_NE(host, nullptr);
    platform::LuaFunctionRef kept = host->vm()->globalFunction("Main");
    ASSERT_TRUE(kept.alive());
    host->Destroy();
    // The second call must do nothing: OnLuaDestroy is counted once below.
    host->Destroy();
    EXPECT_EQ(log.count("OnLuaDestroy called"), 1);
    EXPECT_FALSE(kept.alive());
    EXPECT_EQ(host->vm(), nullptr);
    // A function reference may outlive its VM. Calling it then reports a skipped call instead of
    // entering the closed VM.
    EXPECT_TRUE(kept.call().skipped());
    world().step(0.25);
    EXPECT_EQ(host->loop(), nullptr);
}

// The VM's finalizers run as it closes, and may still read scripts: a host
// that goes without Destroy() closes its VM while its loader is there.
class FinalizerTest : public BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        installScriptClasses();
    }

    // __gc is set on a newproxy userdata because Lua 5.1 does not run it for plain tables. Storing
    // it in _G keeps it reachable until the VM closes. late.lua is not required earlier, so the
    // finalizer's require cannot be answered from package.loaded and needs a working loader.
    void boot() {
        source("lua/late.lua", "return {name = 'late'}");
        source("lua/main.lua", R"(
            function Main()
                _LuaObj = Engine.SceneObject.Find("_LuaObj")
                local keeper = newproxy(true)
                getmetatable(keeper).__gc = function()
                    print("finalizer read " .. require("late").name)
                end
                _G.keeper = keeper
                print("Main ran")
            end)");
        pack();
        bootFirstScene();
        ASSERT_TRUE(stepUntil([&] { return log.contains("Main ran"); }))
            << (log.errors().empty() ? "" : log.errors().front());
    }

    // A member rather than a local, so it is in place before the boot and still listens when the
    // world is torn down.
    CapturingLogSink log;
};

TEST_F(FinalizerTest, RequireWorksInAFinalizerAtQuit) {
    boot();
    // Drops the world with no Destroy() call before it, as a quitting game does, so the host has
    // to close its VM on its own way out.
    world_.reset();
    EXPECT_TRUE(log.contains("finalizer read late"));
}

// The request comes from Lua code running in the very VM that is to be closed. After one step the
// object is gone, luaHost() gives null rather than a stale pointer, and the finalizer has still
// been able to load its script.
TEST_F(FinalizerTest, RequireWorksInAFinalizerWhenAScriptDestroysTheHostsObject) {
    boot();
    ASSERT_TRUE(
        GameMgr::Active->luaHost()->vm()->runString("Engine.SceneObject.Destroy(_LuaObj)").ok());
    world().step(0.25);
    EXPECT_EQ(GameMgr::Active->luaHost(), nullptr);
    EXPECT_TRUE(log.contains("finalizer read late"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(BootTest, TeardownCompletesWhenOnLuaDestroyRaises) {
    source("lua/main.lua", "function Main() end function OnLuaDestroy() error('boom') end");
    pack();
    CapturingLogSink log;
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] {
        // Main prints nothing here, so there is no log line to wait for and the test waits for the
        // VM itself.
        return GameMgr::Active && GameMgr::Active->luaHost() && GameMgr::Active->luaHost()->vm();
    }));
    world().step(0.25);
    LuaStart* host = GameMgr::Active->luaHost();
    host->Destroy();
    // The error raised in OnLuaDestroy becomes one log line and must not keep the VM from being
    // closed.
    EXPECT_EQ(host->vm(), nullptr);
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
}  // namespace keel::test
