/*
 * Drives CheckUpdate from Lua in a booted game and checks what the progress function prints. The
 * fixture replaces the manager's downloader factory, so a test sets fields of a
 * ScriptedDownloader, calls world().step and reads the log. While the run is downloading, a step
 * calls the Lua function with false and the progress; the step that finishes the run drops it and,
 * unless it has an error, sends one true. Other tests take a run over, restart Lua or the game
 * under it, or make it fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game_fixture.h"
#include "script_host/lua_start.h"
#include "scripted_downloader.h"
#include "startup/script_classes_install.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

// Check prints before it raises its error, so a failing call still leaves a line to count. A
// missing progress value prints as nil, as in "a true nil".
const char* kMain = R"(
function Main(flag) print("Main " .. tostring(flag)) end
function Check(tag, failing)
  GameMgr.Active:CheckUpdate("http://127.0.0.1:1/up/", 2.9, function(done, p)
    print(tag .. " " .. tostring(done) .. " " .. tostring(p))
    if failing then error("progress broke") end
  end)
end
)";

class UpdateRunTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        installScriptClasses();
        source("lua/main.lua", kMain);
        pack();
        bootFirstScene();
        ASSERT_TRUE(stepUntil([&] { return log.contains("Main true"); }));
        // Set after boot, on the manager that is active by then. It returns the same downloader
        // each time, so made, not the pointer, tells whether a new run began.
        GameMgr::Active->downloaderFactory = [this] {
            ++made;
            return downloader;
        };
    }

    void script(const std::string& code) {
        platform::LuaCallResult result = GameMgr::Active->luaHost()->vm()->runString(code);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(result.ok()) << result.error;
    }

    void finishRun() {
        downloader->finish = true;
        // One step must be enough to end the run.
        world().step(0.25);
        ASSERT_EQ(GameMgr::Active->download(), nullptr);
    }

    CapturingLogSink log;
    std::shared_ptr<ScriptedDownloader> downloader = std::make_shared<ScriptedDownloader>();
    int made = 0;
};

TEST_F(UpdateRunTest, ProgressEveryDownloadingFrameThenTrueOnceAndNothingAfter) {
    script("Check('a')");
    ASSERT_EQ(GameMgr::Active->download(), downloader.get());
    EXPECT_EQ(downloader->url, "http://127.0.0.1:1/up/");
    // The script passes 2.9 and the downloader receives 2: the fraction is dropped.
    EXPECT_EQ(downloader->ver, 2);
    // The manifest is still being fetched: steps, but no report.
    world().step(0.25);
    EXPECT_EQ(downloader->steps, 1);
    downloader->downloading = true;
    for (float p : {0.25f, 0.5f, 1.0f}) {
        downloader->value = p;
        world().step(0.25);
    }
    finishRun();
    // The three steps of the loop give 0.25, 0.5 and 1; the step in finishRun gives the second 1
    // and then the true.
    EXPECT_EQ(log.infos(), (std::vector<std::string>{"Main true", "a false 0.25", "a false 0.5",
                                                     "a false 1", "a false 1", "a true nil"}));
    // No run: nothing is stepped and nothing is called.
    const int steps = downloader->steps;
    for (int i = 0; i < 4; ++i)
        world().step(0.25);
    EXPECT_EQ(downloader->steps, steps);
    EXPECT_EQ(log.count("a true nil"), 1);
}

TEST_F(UpdateRunTest, RunWithNothingToDownloadSendsOnlyTrue) {
    script("Check('a')");
    world().step(0.25);
    finishRun();
    EXPECT_EQ(log.infos(), (std::vector<std::string>{"Main true", "a true nil"}));
}

TEST_F(UpdateRunTest, SecondCheckTakesOverTheRunningRunAndReleasesTheFirstFunction) {
    script("Check('a')");
    downloader->downloading = true;
    downloader->value = 0.25f;
    world().step(0.25);
    script("Check('b')");
    // made stays 1: the second check swaps the function of the running run instead of starting
    // another.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(GameMgr::Active->download(), downloader.get());
    downloader->value = 0.5f;
    world().step(0.25);
    finishRun();
    EXPECT_EQ(log.infos(), (std::vector<std::string>{"Main true", "a false 0.25", "b false 0.5",
                                                     "b false 0.5", "b true nil"}));
    // A check after the end begins a new run.
    downloader->finish = false;
    script("Check('c')");
    EXPECT_EQ(made, 2);
}

TEST_F(UpdateRunTest, ErrorsOfTheProgressFunctionAreLoggedAndTheRunGoesOn) {
    script("Check('a', true)");
    downloader->downloading = true;
    downloader->value = 0.5f;
    world().step(0.25);
    world().step(0.25);
    finishRun();
    EXPECT_EQ(log.count("a false 0.5"), 3);
    EXPECT_EQ(log.count("a true nil"), 1);
    // Three false calls and the final true each raise, which makes four errors; a failing function
    // is not dropped.
    EXPECT_EQ(log.errors().size(), 4u);
    EXPECT_NE(log.errors().front().find("progress broke"), std::string::npos);
}

TEST_F(UpdateRunTest, FunctionOfAVmDisposedByALuaRestartIsSkipped) {
    script("Check('a')");
    downloader->downloading = true;
    downloader->value = 0.25f;
    world().step(0.25);
    GameMgr::Active->RestartLua();
    ASSERT_TRUE(stepUntil([&] { return log.contains("Main false"); }));
    EXPECT_EQ(GameMgr::Active->download(), downloader.get());
    // Counted after the new Main has run, since steps before that may still have reached the old
    // function.
    const int calls = log.count("a false 0.25");
    world().step(0.25);
    EXPECT_EQ(log.count("a false 0.25"), calls);
    // The new scripts take the run over.
    script("Check('b')");
    world().step(0.25);
    finishRun();
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(log.contains("a true nil"));
    EXPECT_EQ(log.count("b true nil"), 1);
    // GoogleTest evaluates the streamed text only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(UpdateRunTest, GameRestartStopsTheRun) {
    script("Check('a')");
    downloader->downloading = true;
    downloader->value = 0.25f;
    world().step(0.25);
    GameMgr::Active->RestartGame();
    ASSERT_TRUE(stepUntil([&] { return log.count("Main true") == 2; }));
    EXPECT_EQ(GameMgr::Active->download(), nullptr);
    const int steps = downloader->steps;
    const int calls = log.count("a false 0.25");
    // Finishing now would send the true if the stopped run were still stepped.
    downloader->finish = true;
    for (int i = 0; i < 4; ++i)
        world().step(0.25);
    EXPECT_EQ(downloader->steps, steps);
    EXPECT_EQ(log.count("a false 0.25"), calls);
    EXPECT_FALSE(log.contains("a true nil"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(UpdateRunTest, FunctionCanBeginTheNextRunFromItsTrue) {
    script(R"(
GameMgr.Active:CheckUpdate("u", 0, function(done)
  if done then Check('next') end
end))");
    world().step(0.25);
    auto second = std::make_shared<ScriptedDownloader>();
    // Swapped after the first run began, so the check made inside the callback is the one that
    // gets second.
    GameMgr::Active->downloaderFactory = [&] {
        ++made;
        return second;
    };
    downloader->finish = true;
    world().step(0.25);
    // The ended run must no longer count as running when its true is sent; otherwise Check would
    // take it over and made would stay 1.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(GameMgr::Active->download(), second.get());
    second->finish = true;
    world().step(0.25);
    EXPECT_EQ(log.count("next true nil"), 1);
    EXPECT_EQ(GameMgr::Active->download(), nullptr);
}

// A run that fails (a refused manifest, a table or manifest that cannot be
// written) switches nothing and is not reported as done; the next run may
// begin at once.
TEST_F(UpdateRunTest, AFailedRunSendsNoTrueAndHoldsNoRun) {
    script("Check('a')");
    downloader->downloading = true;
    downloader->value = 1.0f;
    world().step(0.25);
    // Set before the finishing step, so the run ends without a true although its progress stands
    // at 1.
    downloader->error = "the manifest cannot be saved";
    finishRun();
    for (int i = 0; i < 4; ++i)
        world().step(0.25);
    EXPECT_FALSE(log.contains("a true nil"));

    auto next = std::make_shared<ScriptedDownloader>();
    GameMgr::Active->downloaderFactory = [&] { return next; };
    script("Check('b')");
    EXPECT_EQ(GameMgr::Active->download(), next.get());
    next->finish = true;
    world().step(0.25);
    EXPECT_EQ(log.count("b true nil"), 1);
}

}  // namespace
}  // namespace keel::test
