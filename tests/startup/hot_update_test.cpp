/*
 * Drives a content update from a Lua script against a local HTTP server, and shows that only
 * changed bundles are fetched and that new scripts run after a Lua restart. Both tests pack
 * version one as the installed game, publish version two into a served folder, boot until the
 * first Main has printed, then call RunUpdate in the live VM. The scripts answer through print, so
 * the captured log tells the tests about progress, completion and the running version. The log
 * sink therefore has to exist before the boot.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "bundles/ab_manager.h"
#include "game_fixture.h"
#include "pack/pipeline.h"
#include "script_host/lua_start.h"
#include "startup/script_classes_install.h"
#include "storage/res_mgr.h"
#include "support/http_test_server.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

// Both versions report their Main; the first also runs the update and checks
// what its progress function receives.
std::string mainScript(const std::string& version) {
    // The raw string is closed and reopened around version, so "v1" gives a Main that prints "v1
    // Main true". RunUpdate ends with three values: whether progress was reported at all, the last
    // value, and whether the values never fell. A complete run thus prints "update done: true 1
    // true".
    return R"(
function Main(flag) print(")" +
           version + R"( Main " .. tostring(flag)) end
function RunUpdate(url)
  local count, last, rising = 0, 0, true
  GameMgr.Active:CheckUpdate(url, 0, function(done, p)
    if done then
      print("update done: " .. tostring(count > 0) .. " " .. tostring(last) .. " " .. tostring(rising))
      return
    end
    count = count + 1
    if p < last then rising = false end
    last = p
  end)
end
)";
}

class HotUpdateTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        installScriptClasses();
    }

    static void writeTree(const std::string& root,
                          const std::map<std::string, std::string>& files) {
        for (const auto& [name, text] : files) {
            // An ofstream creates no folders, so the parents come first; binary mode keeps the
            // bytes as given on every platform.
            std::filesystem::create_directories(
                std::filesystem::path(root + "/" + name).parent_path());
            std::ofstream(root + "/" + name, std::ios::binary) << text;
        }
    }

    // Steps frames in wall-clock time, so that the loopback requests finish.
    bool runUntil(const std::function<bool()>& done) {
        // At most 2000 rounds of 2 ms give the requests about four real seconds, while the game
        // clock moves on by 500. Without the sleep the frames could run out before a socket
        // answers.
        for (int i = 0; i < 2000; ++i) {
            if (done())
                return true;
            world().step(0.25);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Looks once more, since the last step may have met the condition.
        return done();
    }

    // Packs version one (scripts, "ui", "art") and publishes version two
    // (new scripts, a changed "ui", a new "extra") into a folder the server serves.
    void packAndPublish(HttpTestServer& server) {
        std::map<std::string, std::string> v1 = {
            {"lua/main.lua", mainScript("v1")},           {"bundles/ui/content.json", "{}"},
            {"bundles/ui/hello.txt", "hello one"},        {"bundles/art/content.json", "{}"},
            {"bundles/art/logo.txt", "the same in both"},
        };
        for (const auto& [name, text] : v1)
            source(name, text);
        pack();

        // Only the entries overwritten below differ from the packed files. "art" stays the same,
        // which is why no request for it is expected later.
        std::map<std::string, std::string> v2 = files_;
        v2["lua/main.lua"] = mainScript("v2");
        v2["bundles/ui/hello.txt"] = "hello two";
        v2["bundles/extra/content.json"] = "{}";
        v2["bundles/extra/new.txt"] = "new in two";
        const std::string source2 = temp_.path() + "/src2";
        const std::string published = temp_.path() + "/server";
        writeTree(source2, v2);
        auto result = pack::publishContent(source2, published, packOptions());
        // A failed ASSERT leaves only this helper, so the folder is not served when publishing
        // fails.
        ASSERT_TRUE(result.ok()) << result.error();
        server.serveFolder(published);
    }
};

TEST_F(HotUpdateTest, PublishedVersionIsFetchedAndRunsAfterALuaRestart) {
    CapturingLogSink log;
    HttpTestServer server;
    packAndPublish(server);

    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return log.contains("v1 Main true"); }));
    LuaStart* host = GameMgr::Active->luaHost();
    ASSERT_TRUE(host->vm()->runString("RunUpdate('" + server.baseUrl() + "')").ok());
    ASSERT_TRUE(runUntil([&] { return log.count("update done: true 1 true") == 1; }))
        << (log.errors().empty() ? "" : log.errors().front());
    EXPECT_EQ(GameMgr::Active->download(), nullptr);
    // One request each: "core" because the scripts changed, "ui" because hello.txt changed,
    // "extra" because it is new.
    EXPECT_EQ(server.requestCount("/core"), 1u);
    EXPECT_EQ(server.requestCount("/ui"), 1u);
    EXPECT_EQ(server.requestCount("/extra"), 1u);
    EXPECT_EQ(server.requestCount("/art"), 0u);

    // The update alone leaves the old VM running. The flag false in "v2 Main false" tells a Lua
    // restart from a first boot.
    ASSERT_TRUE(host->vm()->runString("GameMgr.Active:RestartLua()").ok());
    ASSERT_TRUE(runUntil([&] { return log.contains("v2 Main false"); }));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// A run that cannot write the downloaded version table is not reported as
// done and switches nothing; once the obstacle is gone the next run completes.
TEST_F(HotUpdateTest, AFailedRunIsNotReportedAsDoneAndTheNextOneCompletes) {
    CapturingLogSink log;
    HttpTestServer server;
    packAndPublish(server);
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return log.contains("v1 Main true"); }));
    const std::string table = ResMgr::DownloadPath + std::string(ResMgr::verFile);
    // A folder with something inside it takes the place of the table file, so the file can neither
    // be opened for writing nor slipped in by a plain replace.
    std::filesystem::create_directories(table + "/in the way");
    const auto manifest = ABManager::Active->Manifest();

    LuaStart* host = GameMgr::Active->luaHost();
    ASSERT_TRUE(host->vm()->runString("RunUpdate('" + server.baseUrl() + "')").ok());
    // The wait is for the end of the download, not for a log line, because a failed run prints no
    // "update done".
    ASSERT_TRUE(runUntil([&] { return GameMgr::Active->download() == nullptr; }));
    // Extra frames give a late "update done" the chance to appear before it is ruled out.
    for (int i = 0; i < 8; ++i)
        world().step(0.25);
    EXPECT_EQ(log.count("update done: true 1 true"), 0);
    ASSERT_FALSE(log.errors().empty());
    EXPECT_TRUE(log.errors().front().starts_with("cannot write the downloaded version table: "))
        << log.errors().front();
    EXPECT_EQ(ABManager::Active->Manifest(), manifest);
    EXPECT_FALSE(std::filesystem::exists(ResMgr::DownloadPath + "ab"));

    std::filesystem::remove_all(table);
    ASSERT_TRUE(host->vm()->runString("RunUpdate('" + server.baseUrl() + "')").ok());
    // The same log is still in use; the count can be 1 only because the failed run added nothing.
    ASSERT_TRUE(runUntil([&] { return log.count("update done: true 1 true") == 1; }));
    EXPECT_NE(ABManager::Active->Manifest(), manifest);
}

}  // namespace
}  // namespace keel::test
