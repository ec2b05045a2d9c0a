/*
 * Runs the resource start-up task on a packaged folder and checks the cache limit, the handling of
 * bundles that fail to load, and that a second run changes nothing. Tests write bundles and
 * encoded version tables into the packaged and download folders first, then call init(), since the
 * task reads them while it runs. Later checks compare three places that have to agree: the files
 * on disk, the records in memory and the table written back. Much of the state is static, so the
 * fixture resets what the tests change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bundles/bundle_fixture.h"
#include "platform/bundle/download_cache.h"
#include "platform/log/log.h"
#include "script_host/lua_file_loader.h"
#include "storage/res_mgr.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

// The resource start-up task run on a packaged folder with real bundles.
class ResMgrInitTest : public BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        // The loader's code is static and one test overwrites it, so each test starts from the
        // same two bytes.
        LuaFileLoader::code = {0x4B, 0xE1};
    }

    void TearDown() override {
        // The download cache is shared by the process, and both Init and some tests change its
        // limit.
        platform::DownloadCache::shared().setMaximumAvailableStorageSpace(
            platform::DownloadCache::kDefaultMaximumSpace);
        BundleFixture::TearDown();
    }

    void init() {
        world.startTask(host, ResMgr::Init());
        // The static flag, not the task itself, tells when the start-up is over. An ASSERT that
        // fails here ends only this helper.
        ASSERT_TRUE(stepUntil([] { return ResMgr::init; }));
    }

    // The name is joined directly to root, so root has to end with a slash; callers add one to the
    // packaged folder.
    static std::string tablePath(const std::string& root) { return root + "DqznwqKqjhSjw"; }

    static void writeTable(const std::string& root, const std::string& json) {
        // Wraps the JSON in the envelope that decodeByte opens again in writtenTable.
        writeFile(tablePath(root),
                  ResMgr::encodeByte(
                      {reinterpret_cast<const std::uint8_t*>(json.data()), json.size()}, -1));
    }

    // The downloaded table file as JSON text.
    static std::string writtenTable() {
        // The two markers keep a missing file apart from one that cannot be decoded, so a failed
        // comparison shows which it was.
        auto file = platform::readWholeFile(tablePath(ResMgr::DownloadPath));
        if (!file)
            return "<none>";
        auto payload = ResMgr::decodeByte(*file);
        return payload ? std::string(payload->begin(), payload->end()) : "<bad envelope>";
    }

    static std::string textOf(const std::shared_ptr<ABLoadAssetOperation>& op) {
        auto text = op->GetAsset<platform::TextAsset>();
        return text ? std::string(text->text()) : "<none>";
    }

    // Uses the same asset path as the packaged bundles, so the text alone tells which copy was
    // loaded.
    static platform::Bytes bundleWith(const std::string& name, const std::string& text) {
        platform::BundleWriter writer(name);
        writer.add("assets/which.bytes", platform::AssetType::Text, text);
        return writer.build();
    }
};

TEST_F(ResMgrInitTest, LimitsTheDownloadCacheTo500MiB) {
    // Starts from another limit, so the expected value can come only from Init: 500 * 1024 * 1024
    // = 524288000.
    platform::DownloadCache::shared().setMaximumAvailableStorageSpace(1000);
    init();
    EXPECT_EQ(platform::DownloadCache::shared().maximumAvailableStorageSpace(), 524288000);
}

TEST_F(ResMgrInitTest, CorruptDownloadedBundleIsLoggedForgottenAndThePackagedCopyLoadedNext) {
    pack({{"core", {}, {{"assets/which.bytes", "packaged"}}}, {"other", {}, {}}});
    // Three bytes that form no bundle stand where the download of "core" belongs, while "other"
    // gets a proper one. The table lists both, so the test can see one record go and the other
    // stay.
    writeFile(ResMgr::DownloadPath + "core", platform::Bytes{'b', 'a', 'd'});
    writeFile(ResMgr::DownloadPath + "other", bundleWith("other", "downloaded"));
    writeTable(ResMgr::DownloadPath,
               R"({"gds":[{"_name":"core","_md5":"c1"},{"_name":"other","_md5":"o1"}]})");
    init();
    ABManager& m = *ABManager::Active;
    CapturingLogSink log;
    auto op = m.LoadAssetAsync("core", "which", platform::AssetType::Text);
    ASSERT_TRUE(stepUntil([&] { return op->isDone(); }));
    // A further frame after the operation has ended, so that the clean-up of the failed bundle is
    // covered by the checks.
    world.step(0.25);
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"load asset core failed : is not a valid asset bundle."});
    // The file, the record in memory and the entry in the written table all go together; "other"
    // and the packaged "core" stay.
    EXPECT_FALSE(std::filesystem::exists(ResMgr::DownloadPath + "core"));
    EXPECT_EQ(ResMgr::s_downloadVer.count("core"), 0u);
    EXPECT_EQ(writtenTable(), R"({"gds":[{"_name":"other","_md5":"o1"}]})");
    EXPECT_TRUE(std::filesystem::exists(folders_.packaged + "/core"));

    m.ReleaseCache();  // the failed record goes; the next request loads afresh
    auto again = m.LoadAssetAsync("core", "which", platform::AssetType::Text);
    ASSERT_TRUE(stepUntil([&] { return again->isDone(); }));
    EXPECT_EQ(textOf(again), "packaged");
}

TEST_F(ResMgrInitTest, FailedBundleThatWasNeverDownloadedIsOnlyLogged) {
    pack({{"core", {}, {}}});
    // This time the packaged copy is the broken one, and the download table has no record of
    // "core", so there is nothing to forget.
    writeFile(folders_.packaged + "/core", platform::Bytes{'b', 'a', 'd'});
    writeTable(ResMgr::DownloadPath, R"({"gds":[{"_name":"other","_md5":"o1"}]})");
    // A file of that name in the download root without a record stays too.
    writeFile(ResMgr::DownloadPath + "stray", platform::Bytes{'x'});
    init();
    // Taken after init() and compared as raw bytes, so even a rewrite with equal JSON but other
    // bytes would show.
    const auto tableBefore = platform::readWholeFile(tablePath(ResMgr::DownloadPath));
    CapturingLogSink log;
    auto op = ABManager::Active->LoadAssetAsync("core", "which", platform::AssetType::Text);
    ASSERT_TRUE(stepUntil([&] { return op->isDone(); }));
    world.step(0.25);
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"load asset core failed : is not a valid asset bundle."});
    EXPECT_TRUE(std::filesystem::exists(folders_.packaged + "/core"));
    EXPECT_TRUE(std::filesystem::exists(ResMgr::DownloadPath + "stray"));
    EXPECT_EQ(platform::readWholeFile(tablePath(ResMgr::DownloadPath)), tableBefore)
        << "the table is not written";
    // The one record left is "other"; the failure of "core" has not touched it.
    EXPECT_EQ(ResMgr::s_downloadVer.size(), 1u);
}

TEST_F(ResMgrInitTest, SecondRunEndsAtOnceAndChangesNothing) {
    pack({{"core", {}, {}}});
    // The two tables carry different sums, "p1" and "d1", so a mix-up of the packaged and
    // downloaded records would show.
    writeTable(folders_.packaged + "/", R"({"gds":[{"_name":"core","_md5":"p1"}]})");
    writeTable(ResMgr::DownloadPath, R"({"gds":[{"_name":"core","_md5":"d1"}]})");
    init();
    ABManager* manager = ABManager::Active.get();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->onLoadFailed);
    const std::string streaming = ResMgr::StreamingPath, download = ResMgr::DownloadPath;
    // Copied out before the loader's code is changed below; Init has replaced the two bytes from
    // SetUp with this key.
    const std::vector<std::uint8_t> key(ResMgr::res_code.begin(), ResMgr::res_code.end());
    EXPECT_EQ(LuaFileLoader::code, key);

    // Everything a second run would set or read, changed behind its back.
    platform::DownloadCache::shared().setMaximumAvailableStorageSpace(1000);
    platform::AppFolders::current() = {temp_.path() + "/p2", temp_.path() + "/d2", ""};
    writeTable(folders_.packaged + "/", R"({"gds":[{"_name":"core","_md5":"p2"}]})");
    // The second entry would raise the record count from 1 to 2 if the table were read again.
    writeTable(download, R"({"gds":[{"_name":"core","_md5":"d2"},{"_name":"x","_md5":"x"}]})");
    std::vector<std::string> hookCalls;
    manager->onLoadFailed = [&](const std::string& name, const std::string&) {
        hookCalls.push_back(name);
    };
    LuaFileLoader::code = {1, 2, 3};

    bool ended = false;
    // The flag is passed as a reference parameter, not captured: the coroutine frame keeps its
    // parameters, but a closure made in this expression is gone when the expression ends. The flag
    // itself lives in the test body.
    world.startTask(host, [](bool& flag) -> platform::Task {
        co_await ResMgr::Init();
        flag = true;
    }(ended));
    // No frame is stepped between the start of the task and this check, so a run that waited even
    // once would fail it.
    EXPECT_TRUE(ended) << "the second run ends in its first step";
    world.step(0.25);
    EXPECT_EQ(platform::DownloadCache::shared().maximumAvailableStorageSpace(), 1000);
    EXPECT_EQ(ResMgr::StreamingPath, streaming);
    EXPECT_EQ(ResMgr::DownloadPath, download);
    ASSERT_EQ(ResMgr::s_streamingVer.size(), 1u);
    EXPECT_EQ(ResMgr::s_streamingVer.at("core")->_md5, "p1");
    ASSERT_EQ(ResMgr::s_downloadVer.size(), 1u);
    EXPECT_EQ(ResMgr::s_downloadVer.at("core")->_md5, "d1");
    EXPECT_EQ(ResMgr::s_abv.gds.size(), 1u);
    EXPECT_EQ(ABManager::Active.get(), manager);
    // Calls the hook by hand; the name arrives in hookCalls only if the test's own function is
    // still installed.
    manager->onLoadFailed("probe", "reason");
    EXPECT_EQ(hookCalls, std::vector<std::string>{"probe"}) << "the hook was not replaced";
    EXPECT_EQ(LuaFileLoader::code, (std::vector<std::uint8_t>{1, 2, 3}));
    // Puts the fixture's folders back before TearDown runs.
    platform::AppFolders::current() = folders_;
}

}  // namespace
}  // namespace keel::test
