/*
 * Runs UpdateDowload against an HTTP server on loopback and checks what is fetched, when it is
 * stored and recorded, and when the bundle manager moves to the new manifest. A test publishes
 * bundles, starts StartDowload as a task in the world and then steps frames: the world first,
 * which advances the task and the clock, then Update, which moves the downloads on. Bundles are
 * placed under ResMgr::DownloadPath and recorded in its version table before the manifest is saved
 * and switched to. The static ResMgr tables, ABManager::Active and LuaUtils::OnDiskFull are shared
 * with the code under test, so their state matters to the tests.
 */
#include "storage/update_dowload.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bundles/ab_manager.h"
#include "bundles/bundle_fixture.h"
#include "platform/log/log.h"
#include "script_host/files/lua_utils.h"
#include "support/flush_recorder.h"
#include "support/folder_watch.h"
#include "support/http_test_server.h"
#include "support/tiny_disk.h"

namespace keel {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;

// Simulated seconds per frame. A quarter is exact in binary floating point, so four frames add up
// to exactly one second and the retry times can be compared without a tolerance.
constexpr double kFrame = 0.25;

// An update server on loopback serving a folder of real bundles and their
// manifest bundle "ab", a download root, and a bundle manager started on a
// packaged manifest.
class UpdateDowloadTest : public test::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        remote_ = temp_.path() + "/remote";
        fs::create_directories(remote_);
        server_.serveFolder(remote_);
        pack({{"core", {}, {}}});
        start();
        // Taken after start(), when the manager is on its packaged manifest. Tests compare against
        // it to tell whether a run has switched manifests.
        oldManifest_ = ABManager::Active->Manifest();
    }

    void TearDown() override {
        // Tests install callbacks that capture their locals by reference, and those locals are
        // gone by now, so the callback is cleared before the base class tears anything else down.
        LuaUtils::OnDiskFull = nullptr;
        BundleFixture::TearDown();
    }

    // A real bundle of about `size` bytes whose content depends on seed.
    static Bytes bundleBytes(const std::string& name, std::size_t size, char seed) {
        platform::BundleWriter writer(name);
        writer.add("assets/" + name + "/data.bytes", platform::AssetType::Text,
                   std::string(size, seed));
        return writer.build();
    }

    // Publishes the bundles and their manifest on the server; returns the bytes.
    std::vector<Bytes> publish(const std::vector<std::string>& names, std::size_t size = 1000,
                               char seed = 'r') {
        // Filled in the order of names, so bodies[i] always belongs to names[i].
        std::vector<Bytes> bodies;
        std::vector<platform::ManifestEntry> entries;
        for (const std::string& name : names) {
            Bytes bytes = bundleBytes(name, size, seed);
            writeFile(remote_ + "/" + name, bytes);
            // The hash is taken from the bytes that are served, so a body passes the downloader's
            // check unless a test makes the server send something else.
            entries.push_back({name, platform::contentHash(bytes), {}});
            bodies.push_back(std::move(bytes));
        }
        // Kept so that tests can compare it with the saved "ab" file. That file holds it inside
        // the envelope and has to go through decodeByte first.
        manifestBundle_ = platform::buildManifestBundle("ab", entries);
        writeFile(remote_ + "/ab", manifestBundle_);
        return bodies;
    }

    // Gives the hash as text, the form in which the version table stores it.
    std::string hashOf(const Bytes& bytes) { return platform::contentHash(bytes).toString(); }

    // An empty base stands for the test server's own address, and version 0 leaves the version
    // query out of the URLs.
    void startRun(int ver = 0, const std::string& base = "") {
        world.startTask(
            host, watch(downloader_.StartDowload(base.empty() ? server_.baseUrl() : base, ver)));
    }

    platform::Task watch(platform::Task task) { return endsInto(std::move(task), ended_); }

    // The flag is held by reference, so it must outlive the task. It is set when the run is over,
    // whether or not it succeeded; runError tells the two apart.
    static platform::Task endsInto(platform::Task task, bool& ended) {
        co_await std::move(task);
        ended = true;
    }

    // One frame as the game manager drives it: the world, then one step of the
    // downloads. Records the answers and the progress.
    void frame() {
        // The order matters: Update must see the clock and the task as they stand after this
        // frame's world step.
        world.step(kFrame);
        updateAnswers_.push_back(downloader_.Update());
        progress_.push_back(downloader_.m_curProgress);
        // The simulated clock says nothing about real time, so this short sleep gives the server
        // and the disk work a chance to get on between frames.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }

    // The limit stops a hanging run after 4000 frames, which is 1000 simulated seconds. The
    // condition is tested before the first frame and once more at the end, so it may run twice on
    // the same state and has to tolerate that.
    bool framesUntil(const std::function<bool()>& done, int maxFrames = 4000) {
        for (int i = 0; i < maxFrames && !done(); ++i)
            frame();
        return done();
    }

    // Frames until the run ends, noting each new count of stored bundles.
    bool framesUntilEnd(std::vector<int>& finishCounts) {
        // The count is noted before the end is tested, so the value reached in the last frame is
        // included. Repeated values are skipped: three bundles finished in one step give 0, 3 and
        // not 0, 1, 2, 3.
        return framesUntil([&] {
            if (finishCounts.empty() || finishCounts.back() != downloader_.m_finishCount)
                finishCounts.push_back(downloader_.m_finishCount);
            return ended_;
        });
    }

    // Moves network and file work on without stepping the world or the downloader, so simulated
    // time stands still. With a condition that is always false it is simply a wait of maxPumps
    // rounds.
    static bool pumpUntil(const std::function<bool()>& done, int maxPumps = 4000) {
        for (int i = 0; i < maxPumps && !done(); ++i) {
            platform::AsyncPump::shared().pump();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }

    std::string downloaded(const std::string& name) const { return ResMgr::DownloadPath + name; }

    // A missing file reads as empty bytes, so comparing it with a real bundle fails without an
    // exception.
    static Bytes readFile(const std::string& path) {
        return platform::readWholeFile(path).value_or(Bytes{});
    }

    // True once the download root holds a temp file with each of the bodies'
    // sizes: every body has arrived whole, the downloader has not seen it yet.
    static bool arrivedWhole(const std::vector<Bytes>& bodies) {
        // Sizes are compared as sorted lists, because the temp file names do not tell which bundle
        // they belong to.
        std::vector<std::uintmax_t> expected;
        for (const Bytes& body : bodies)
            expected.push_back(body.size());
        std::vector<std::uintmax_t> found;
        std::error_code ec;
        // The error code keeps a missing folder from throwing; the loop then finds nothing. The
        // listing does not descend, so temp files are expected directly in the root, even for a
        // bundle like "scenes/g3".
        for (const auto& entry : fs::directory_iterator(ResMgr::DownloadPath, ec))
            if (entry.path().filename().string().starts_with(".keel-"))
                found.push_back(entry.file_size(ec));
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        return found == expected;
    }

    // Starts a run of the bundles and lets every body arrive whole before the
    // downloader looks, so that one step takes all of them.
    void startWithBodiesArrivedTogether(const std::vector<Bytes>& bodies) {
        startRun();
        // An ASSERT here leaves just this helper; the calling test goes on, with the failure
        // already recorded.
        ASSERT_TRUE(framesUntil([&] { return downloader_.m_UpdateCount > 0; }));
        ASSERT_TRUE(pumpUntil([&] { return arrivedWhole(bodies); }));
        // A file of full size does not yet mean that its request has been reported as complete, so
        // twenty more rounds give the completions time to arrive.
        pumpUntil([] { return false; }, 20);
    }

    // Sums every request for these names, retries included.
    std::size_t bundleRequests(const std::vector<std::string>& names) const {
        std::size_t n = 0;
        for (const std::string& name : names)
            n += server_.requestCount("/" + name);
        return n;
    }

    test::HttpTestServer server_;
    std::string remote_;
    Bytes manifestBundle_;
    platform::Handle<platform::BundleManifest> oldManifest_;
    UpdateDowload downloader_{&ABManager::UpdateManifest};
    bool ended_ = false;
    // One answer of Update per frame, in step with progress_.
    std::vector<bool> updateAnswers_;
    std::vector<float> progress_;
    platform::CapturingLogSink log_;
};

TEST_F(UpdateDowloadTest, ManifestUrlCarriesTheVersionAboveZeroOnly) {
    struct Case {
        int ver;
        bool slashEnded;
        std::string target;
    };
    // Zero and negative versions add no query. The base is joined to the name with a slash of its
    // own, so a base that already ends in one gives "//ab".
    const std::vector<Case> cases{
        {0, false, "/ab"}, {12, false, "/ab?v=12"}, {-3, false, "/ab"}, {0, true, "//ab"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        UpdateDowload downloader{&ABManager::UpdateManifest};
        // Requests of the case before would otherwise be the ones found by front() below.
        server_.clearRequests();
        const std::string base = server_.baseUrl() + (c.slashEnded ? "/" : "");
        platform::TaskId id = world.startTask(host, downloader.StartDowload(base, c.ver));
        // The URL is available right after the start, before any frame has been stepped.
        EXPECT_EQ(downloader.geturl("ab"), server_.baseUrl() + c.target);
        ASSERT_TRUE(pumpUntil([&] { return !server_.requests().empty(); }));
        EXPECT_EQ(server_.requests().front(), c.target);
        // The task works on the local downloader, so it has to be stopped before that object goes
        // out of scope.
        world.tasks().stop(id);
    }
}

TEST_F(UpdateDowloadTest, NothingChangedStoresNothingAndKeepsTheManifest) {
    const std::vector<Bytes> bodies = publish({"core", "ui", "scenes/start"});
    // "core" is covered by a packaged record and the other two by downloaded ones. No bundle file
    // is written for any of them, so the records alone decide that nothing is to be fetched.
    ResMgr::s_streamingVer["core"] =
        std::make_shared<ABVersionData>(ABVersionData{"core", hashOf(bodies[0])});
    ResMgr::Save("ui", hashOf(bodies[1]));
    ResMgr::Save("scenes/start", hashOf(bodies[2]));
    const Bytes savedManifest = ResMgr::encodeByte(manifestBundle_, -1);
    writeFile(downloaded("ab"), savedManifest);
    // The raw bytes of the table, compared again after the run to show that its content has not
    // changed.
    const Bytes table = readFile(downloaded(std::string(ResMgr::verFile)));

    startRun();
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    // One frame more, so that the answer of Update after the end of the run is checked as well.
    frame();
    for (bool answer : updateAnswers_)
        EXPECT_FALSE(answer);
    EXPECT_EQ(downloader_.m_UpdateCount, 0);
    EXPECT_EQ(bundleRequests({"core", "ui", "scenes/start"}), 0u);
    EXPECT_EQ(readFile(downloaded("ab")), savedManifest);
    EXPECT_EQ(readFile(downloaded(std::string(ResMgr::verFile))), table);
    EXPECT_FALSE(fs::exists(downloaded("core")));
    EXPECT_EQ(ABManager::Active->Manifest(), oldManifest_);
}

TEST_F(UpdateDowloadTest, NineBundlesRunSixAtATimeAndSwitchTheManifestAtTheEnd) {
    const std::vector<std::string> names{"b1", "b2", "b3",           "b4",       "b5",
                                         "b6", "b7", "scenes/start", "scenes/b9"};
    const std::vector<Bytes> bodies = publish(names);
    // Indexes 1 to 5, "b2" to "b6", stop partway. "b1" is the only one of the first six that can
    // finish, so exactly one slot becomes free.
    for (std::size_t i = 1; i < 6; ++i) {
        const Bytes& body = bodies[i];
        server_.holdPartway("/" + names[i], std::string(body.begin(), body.end()), 10);
    }
    startRun();
    ASSERT_TRUE(framesUntil([&] { return downloader_.m_UpdateCount > 0; }));
    EXPECT_EQ(downloader_.m_UpdateCount, 9);
    // Six requests are out; without steps no seventh follows.
    ASSERT_TRUE(pumpUntil([&] { return bundleRequests(names) == 6; }));
    // A request too many would need time to reach the server, so the count is checked again after
    // a further wait.
    pumpUntil([] { return false; }, 50);
    EXPECT_EQ(bundleRequests(names), 6u);
    EXPECT_EQ(server_.requestCount("/b7"), 0u);

    // The first finished download frees its slot (its file goes to disk
    // meanwhile); the next step fills it.
    ASSERT_TRUE(framesUntil([&] { return downloader_.GetEmptyWWW() >= 0; }));
    // The free slot has been seen, but it is filled by the next step and not by the one that freed
    // it.
    EXPECT_EQ(server_.requestCount("/b7"), 0u);
    frame();
    ASSERT_TRUE(pumpUntil([&] { return server_.requestCount("/b7") == 1; }));
    EXPECT_EQ(bundleRequests(names), 7u);

    server_.releaseHeld();
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(readFile(downloaded(names[i])), bodies[i]);
        // Exactly one request each: holding a body back for a while must not make the downloader
        // ask again.
        EXPECT_EQ(server_.requestCount("/" + names[i]), 1u);
        ASSERT_TRUE(ResMgr::s_downloadVer.contains(names[i]));
        EXPECT_EQ(ResMgr::s_downloadVer[names[i]]->_md5, hashOf(bodies[i]));
    }
    EXPECT_TRUE(fs::is_directory(ResMgr::DownloadPath + "scenes"));
    // The saved manifest is the one the server sent, byte for byte, once its envelope is opened.
    EXPECT_EQ(ResMgr::decodeByte(readFile(downloaded("ab"))), manifestBundle_);
    const auto manifest = ABManager::Active->Manifest();
    ASSERT_TRUE(manifest);
    EXPECT_NE(manifest, oldManifest_);
    EXPECT_TRUE(manifest->contains("scenes/b9"));
    EXPECT_EQ(downloader_.m_storedBytes, [&] {
        std::uint64_t total = 0;
        for (const Bytes& body : bodies)
            total += body.size();
        return total;
    }());
    EXPECT_TRUE(log_.errors().empty());
    // The store writes no info lines: the player reports what was stored.
    EXPECT_TRUE(log_.infos().empty());
    ASSERT_EQ(downloader_.m_stored.size(), names.size());
    EXPECT_EQ(std::count_if(downloader_.m_stored.begin(), downloader_.m_stored.end(),
                            [&](const StoredBundle& b) {
                                // Index 7 is "scenes/start", since "b1" to "b7" take 0 to 6. The
                                // entry carries the full name with its folder and the size of the
                                // whole bundle file.
                                return b.name == "scenes/start" && b.bytes == bodies[7].size();
                            }),
              1);
}

// The bundles stored in one step go to disk with one flush and are recorded
// together, with one write of the version table.
TEST_F(UpdateDowloadTest, BundlesStoredInOneStepShareOneFlushAndOneTableWrite) {
    const std::vector<std::string> names{"g1", "g2", "scenes/g3"};
    const std::vector<Bytes> bodies = publish(names);
    // Has to exist before the run starts, so that it sees every flush of the run.
    test::FlushRecorder flushes;
    startWithBodiesArrivedTogether(bodies);
    test::FolderWatch watch(ResMgr::DownloadPath);
    std::vector<int> finishCounts;
    ASSERT_TRUE(framesUntilEnd(finishCounts));
    // The count jumps straight from 0 to 3, so no frame saw one or two bundles finished.
    EXPECT_EQ(finishCounts, (std::vector<int>{0, 3}));
    const std::vector<std::string> renamed = watch.renamedIn();
    EXPECT_EQ(std::count(renamed.begin(), renamed.end(), std::string(ResMgr::verFile)), 1);
    const auto groups = flushes.groups();
    ASSERT_EQ(groups.size(), 1u);
    // One group with three files is one flush for all three bundles.
    EXPECT_EQ(groups[0].size(), 3u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(readFile(downloaded(names[i])), bodies[i]);
        ASSERT_TRUE(ResMgr::s_downloadVer.contains(names[i]));
        EXPECT_EQ(ResMgr::s_downloadVer[names[i]]->_md5, hashOf(bodies[i]));
    }
    EXPECT_TRUE(downloader_.runError().empty());
    EXPECT_TRUE(log_.errors().empty());
}

// Steps closer together than tableWriteInterval record what they placed
// together; the run's last bundles are recorded in the step that places them.
TEST_F(UpdateDowloadTest, BundlesPlacedWithinTheTableIntervalAreRecordedTogether) {
    // Nine bundles do not fit into six slots, so they cannot all be placed in the same step.
    const std::vector<std::string> names{"w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"};
    const std::vector<Bytes> bodies = publish(names);
    // Longer than the run can last, so the interval never elapses and only the end of the run can
    // cause the table write.
    downloader_.tableWriteInterval = 3600;
    test::FlushRecorder flushes;
    startRun();
    ASSERT_TRUE(framesUntil([&] { return downloader_.m_UpdateCount > 0; }));
    test::FolderWatch watch(ResMgr::DownloadPath);
    std::vector<int> finishCounts;
    ASSERT_TRUE(framesUntilEnd(finishCounts));
    // Bundles count as finished when they are recorded and not when they are placed; that is why
    // the count stays at 0 until all nine are in the table.
    EXPECT_EQ(finishCounts, (std::vector<int>{0, 9}));
    const std::vector<std::string> renamed = watch.renamedIn();
    EXPECT_EQ(std::count(renamed.begin(), renamed.end(), std::string(ResMgr::verFile)), 1);
    EXPECT_GE(flushes.groups().size(), 2u) << "the bundles went to disk in several flushes";
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(ResMgr::s_downloadVer.at(names[i])->_md5, hashOf(bodies[i])) << names[i];
    EXPECT_EQ(downloader_.m_stored.size(), names.size());
}

// A flush that fails fails every bundle it held: none is put in place or
// recorded, each is fetched again, and the scripts hear of each once.
TEST_F(UpdateDowloadTest, AFailedFlushOfBundlesStoredTogetherRecordsNoneOfThem) {
    const std::vector<std::string> names{"f1", "f2", "f3"};
    const std::vector<Bytes> bodies = publish(names);
    int diskFull = 0;
    LuaUtils::OnDiskFull = [&] { ++diskFull; };
    test::FlushRecorder flushes;
    // Every flush now fails with this error until failWith(0) below.
    flushes.failWith(EIO);
    startWithBodiesArrivedTogether(bodies);
    test::FolderWatch watch(ResMgr::DownloadPath);
    ASSERT_TRUE(framesUntil([&] { return !downloader_.m_lastFailure.empty(); }));
    // Two frames are half a second, less than the pause before a retry, so still exactly one flush
    // must have been tried.
    for (int i = 0; i < 2; ++i)
        frame();
    EXPECT_EQ(flushes.groups().size(), 1u);
    EXPECT_EQ(downloader_.m_finishCount, 0);
    // One call for each bundle in the failed flush, not one for the flush.
    EXPECT_EQ(diskFull, 3);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::exists(downloaded(name)));
        EXPECT_FALSE(ResMgr::s_downloadVer.contains(name));
    }
    EXPECT_TRUE(watch.renamedIn().empty()) << "nothing was put in place";
    // The failure text has to contain the system's own message for the error, so that the cause
    // can be read from it.
    EXPECT_NE(downloader_.m_lastFailure.find(std::strerror(EIO)), std::string::npos)
        << downloader_.m_lastFailure;

    flushes.failWith(0);
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    EXPECT_TRUE(downloader_.runError().empty());
    // Still three: fetching and storing the bundles again adds no further calls.
    EXPECT_EQ(diskFull, 3);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // A failed flush costs the body, so every bundle is requested a second time. This differs
        // from a bundle that cannot be put in place, whose body is kept.
        EXPECT_EQ(server_.requestCount("/" + names[i]), 2u);
        EXPECT_EQ(readFile(downloaded(names[i])), bodies[i]);
        EXPECT_TRUE(ResMgr::s_downloadVer.contains(names[i]));
    }
    EXPECT_EQ(downloader_.m_finishCount, 3);
}

TEST_F(UpdateDowloadTest, FailedAndCutRequestsAreRetriedAndStoredOnce) {
    // At about 20000 bytes each, the cut after 5000 lies well inside the body.
    const std::vector<Bytes> bodies = publish({"failing", "cut"}, 20000);
    server_.failNext("/failing", 2, 503);
    server_.cutNext("/cut", 1, 5000);
    startRun();
    ASSERT_TRUE(framesUntil([&] { return !downloader_.m_lastFailure.empty(); }));
    // The cut body never reaches the download root.
    EXPECT_FALSE(fs::exists(downloaded("cut")));
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    // Two refusals and one success make three requests; one cut and one success make two.
    EXPECT_EQ(server_.requestCount("/failing"), 3u);
    EXPECT_EQ(server_.requestCount("/cut"), 2u);
    EXPECT_EQ(readFile(downloaded("failing")), bodies[0]);
    EXPECT_EQ(readFile(downloaded("cut")), bodies[1]);
    EXPECT_EQ(downloader_.m_stored.size(), 2u);
    EXPECT_EQ(downloader_.m_finishCount, 2);
    EXPECT_TRUE(log_.errors().empty());
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(ResMgr::DownloadPath))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // Nothing but the table, the manifest and the two bundles remains, so the failed attempts have
    // left no temp files. Byte order puts the capital D first.
    EXPECT_EQ(files, (std::vector<std::string>{"DqznwqKqjhSjw", "ab", "cut", "failing"}));
}

TEST_F(UpdateDowloadTest, AFailedBundleIsSentAgainAfterOneSecond) {
    publish({"b"});
    server_.failNext("/b", 1, 500);
    startRun();
    ASSERT_TRUE(framesUntil([&] { return !downloader_.m_lastFailure.empty(); }));
    EXPECT_EQ(downloader_.m_lastFailure, "b : 500");
    // The clock of the frame in which the failure became visible; the pause is measured from here.
    const double failedAt = world.clock().unscaledTime;
    // Stops one frame short of the pause. With frames of 0.25 s and a pause of 1 s it checks at
    // 0.25, 0.5 and 0.75 s, and the frame after the loop lands on 1 s, when the request is due.
    while (world.clock().unscaledTime + kFrame < failedAt + UpdateDowload::retryPause) {
        frame();
        // Gives a request that was sent too early the time to reach the server and be counted.
        pumpUntil([] { return false; }, 4);
        EXPECT_EQ(server_.requestCount("/b"), 1u) << world.clock().unscaledTime - failedAt;
    }
    frame();
    ASSERT_TRUE(pumpUntil([&] { return server_.requestCount("/b") == 2; }));
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
}

TEST_F(UpdateDowloadTest, AFailedWriteRecordsNothingAndSwitchesNothingUntilItSucceeds) {
    const std::vector<Bytes> bodies = publish({"ok", "blocked"});
    // A folder that is not empty stands at the bundle's path, so the downloaded file cannot be
    // renamed into place, although the download itself succeeds.
    fs::create_directories(downloaded("blocked") + "/inside");
    int diskFull = 0;
    LuaUtils::OnDiskFull = [&] { ++diskFull; };
    startRun();
    ASSERT_TRUE(framesUntil([&] { return downloader_.m_finishCount == 1 && diskFull > 0; }));
    // The store is tried again after 1, 2, 4 and 8 s, each time with the body
    // that arrived; the scripts hear of it once.
    for (int i = 0; i < 80; ++i)
        frame();
    // With those pauses the attempts come 1, 3, 7 and 15 s after the first failure, all within the
    // 80 frames of 0.25 s, which make 20 s.
    EXPECT_EQ(diskFull, 1);
    // The body that arrived is kept for the next attempt, so the server is not asked again.
    EXPECT_EQ(server_.requestCount("/blocked"), 1u);
    EXPECT_TRUE(downloader_.m_lastFailure.starts_with("blocked : ")) << downloader_.m_lastFailure;
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(ResMgr::s_downloadVer.contains("ok"));
    EXPECT_FALSE(ResMgr::s_downloadVer.contains("blocked"));
    EXPECT_EQ(downloader_.m_finishCount, 1);
    // Progress may not reach 1 while a bundle is still to be stored, even when all bytes have
    // arrived.
    EXPECT_LT(downloader_.m_curProgress, 1.0f);
    // The manifest is saved and switched to after the last bundle, so one blocked bundle holds
    // both back.
    EXPECT_FALSE(fs::exists(downloaded("ab")));
    EXPECT_EQ(ABManager::Active->Manifest(), oldManifest_);

    // Twenty seconds of failures put the next attempt more than five seconds away.
    fs::remove_all(downloaded("blocked"));
    const double clearedAt = world.clock().unscaledTime;
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    // Clearing the obstacle does not bring the next attempt forward; the pause that was already
    // set runs to its end.
    EXPECT_GT(world.clock().unscaledTime - clearedAt, 5.0);
    EXPECT_EQ(server_.requestCount("/blocked"), 1u);
    EXPECT_EQ(diskFull, 1);
    EXPECT_TRUE(downloader_.runError().empty());
    EXPECT_EQ(readFile(downloaded("blocked")), bodies[1]);
    EXPECT_TRUE(ResMgr::s_downloadVer.contains("blocked"));
    EXPECT_NE(ABManager::Active->Manifest(), oldManifest_);
}

TEST_F(UpdateDowloadTest, AnUnwritableManifestLeavesTheManagerOnItsManifest) {
    publish({"b"});
    // Blocks the manifest's own path, while the bundle can still be stored and recorded.
    fs::create_directories(downloaded("ab") + "/inside");
    startRun();
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    // The bundle's record stays although the run ends with an error, and this is what spares the
    // next run the download.
    EXPECT_TRUE(ResMgr::s_downloadVer.contains("b"));
    EXPECT_EQ(ABManager::Active->Manifest(), oldManifest_);
    EXPECT_TRUE(log_.contains("download manifest, but save error; the current manifest stays."));
    EXPECT_EQ(downloader_.runError(), "the manifest cannot be saved");

    // Every record now has the server's hash, so the next run downloads
    // nothing; it still saves the manifest and switches to it.
    fs::remove_all(downloaded("ab"));
    // Requests add up over the whole test, so the number so far is noted and compared after the
    // second run.
    const std::size_t bundleGets = server_.requestCount("/b");
    UpdateDowload again{&ABManager::UpdateManifest};
    bool againEnded = false;
    world.startTask(host, endsInto(again.StartDowload(server_.baseUrl(), 0), againEnded));
    // These frames call Update on downloader_ and not on again. That is enough here, because a run
    // with nothing to fetch finishes through its task alone.
    ASSERT_TRUE(framesUntil([&] { return againEnded; }));
    EXPECT_EQ(again.m_UpdateCount, 0);
    EXPECT_TRUE(again.runError().empty());
    EXPECT_EQ(server_.requestCount("/b"), bundleGets);
    EXPECT_EQ(ResMgr::decodeByte(readFile(downloaded("ab"))), manifestBundle_);
    EXPECT_NE(ABManager::Active->Manifest(), oldManifest_);
    EXPECT_TRUE(ABManager::Active->Manifest()->contains("b"));
}

TEST_F(UpdateDowloadTest, ProgressNeverDecreasesAndReachesOne) {
    const std::vector<std::string> names{"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"};
    publish(names, 300000);
    // Each cut throws away about 200000 bytes that had already arrived. Progress taken simply from
    // the bytes received would fall back at that point.
    server_.cutNext("/p2", 2, 200000);
    server_.failNext("/p5", 1, 404);
    startRun();
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    ASSERT_FALSE(progress_.empty());
    for (std::size_t i = 1; i < progress_.size(); ++i)
        ASSERT_LE(progress_[i - 1], progress_[i]) << "frame " << i;
    // Compared exactly: the last value must be 1 and not a rounded sum just below it.
    EXPECT_EQ(progress_.back(), 1.0f);
}

TEST_F(UpdateDowloadTest, AManifestNamingAnUnsafeBundleIsRefusedWhole) {
    const std::vector<Bytes> bodies = publish({"fine"});
    // The manifest format itself refuses nothing path-like: hand-build one.
    platform::BundleWriter writer("ab");
    // "fine" comes first and is correct in every way, and the second hash is well formed, so the
    // name "../evil" is the only reason to refuse the manifest.
    const std::string json = R"({"bundles":[{"name":"fine","hash":")" + hashOf(bodies[0]) +
                             R"("},{"name":"../evil","hash":"00000000000000000000000000000001"}]})";
    writer.add(std::string(platform::kManifestAssetName), platform::AssetType::Manifest, json);
    writeFile(remote_ + "/ab", writer.build());
    startRun();
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    frame();
    EXPECT_EQ(log_.count("refused unsafe bundle name: ../evil"), 1);
    EXPECT_EQ(downloader_.runError(), "the remote manifest names an unsafe bundle");
    EXPECT_EQ(downloader_.m_UpdateCount, 0);
    // The names are checked before any request goes out, so not even the acceptable bundle is
    // fetched.
    EXPECT_EQ(server_.requestCount("/fine"), 0u);
    EXPECT_FALSE(fs::exists(downloaded("ab")));
    EXPECT_EQ(ABManager::Active->Manifest(), oldManifest_);
}

TEST_F(UpdateDowloadTest, TheManifestIsFetchedAgainEverySecondWithItsErrorLine) {
    publish({"b"});
    // The manifest requests meet four answers in turn: status 503, a cut body, a whole body that
    // is no bundle, and finally the real manifest once the replacement is removed.
    server_.failNext("/ab", 1, 503);
    server_.cutNext("/ab", 1, 4);
    server_.serve("/ab", std::string("no bundle"));
    startRun();
    // Clock values at which each request reached the server and each error
    // line was written, as seen after each frame.
    std::vector<double> requestTimes;
    std::vector<double> errorTimes;
    // Called before each frame and once at the end. It adds an entry for every request or error
    // that is new since the last call, so both lists stay as long as the counts they follow.
    const auto track = [&] {
        while (requestTimes.size() < server_.requestCount("/ab"))
            requestTimes.push_back(world.clock().unscaledTime);
        while (errorTimes.size() < log_.errors().size())
            errorTimes.push_back(world.clock().unscaledTime);
    };
    ASSERT_TRUE(framesUntil([&] {
        track();
        return log_.contains("download manifest, but load error.");
    }));
    // Removing the replacement lets the folder's real manifest through again, so the next attempt
    // succeeds.
    server_.remove("/ab");
    ASSERT_TRUE(framesUntil([&] {
        track();
        return ended_;
    }));
    const std::vector<std::string> errors = log_.errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "download manifest error : 503");
    EXPECT_TRUE(errors[1].starts_with("download manifest error : ")) << errors[1];
    // The text after the prefix depends on how the broken connection is reported, so the test asks
    // only that there is some.
    EXPECT_GT(errors[1].size(), std::string("download manifest error : ").size());
    EXPECT_EQ(errors[2], "download manifest, but load error.");
    EXPECT_EQ(downloader_.m_lastFailure, "ab : no manifest bundle");
    ASSERT_EQ(requestTimes.size(), 4u);
    ASSERT_EQ(errorTimes.size(), 3u);
    // Error i is followed by request i + 1, and at least the retry pause has to lie between the
    // two. Four requests and three errors give three such gaps.
    for (std::size_t i = 0; i < errorTimes.size(); ++i)
        EXPECT_GE(requestTimes[i + 1] - errorTimes[i], UpdateDowload::retryPause) << i;
    for (std::size_t i = 0; i + 1 < updateAnswers_.size() && downloader_.m_UpdateCount == 0; ++i)
        EXPECT_FALSE(updateAnswers_[i]);
    EXPECT_TRUE(fs::exists(downloaded("b")));
}

// A body is stored only when it is the file the manifest describes.
TEST_F(UpdateDowloadTest, ABodyWithAnotherHashIsAFailedRequestAndNeverStored) {
    struct Case {
        std::string what;
        std::string served;  // answered with status 200 in place of the bundle
    };
    const std::vector<Bytes> bodies = publish({"b"}, 4000);
    const std::string whole(bodies[0].begin(), bodies[0].end());
    // All three are answered with status 200, so the request itself looks successful and the
    // comparison with the manifest's hash has to catch them. The first is close to the real bundle
    // in size, so a check of the size alone would be weak.
    const std::vector<Case> cases{{"another file", std::string(4000, 'x')},
                                  {"no bytes", ""},
                                  {"cut by a proxy", whole.substr(0, 1000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.serve("/b", c.served);
        UpdateDowload downloader{&ABManager::UpdateManifest};
        bool ended = false;
        world.startTask(host, endsInto(downloader.StartDowload(server_.baseUrl(), 0), ended));
        // The fixture's frame() steps downloader_, so a case with its own downloader needs a step
        // of its own, in the same order: world, then Update.
        const auto step = [&] {
            world.step(kFrame);
            downloader.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        };
        // Waits for the second request, because by then the first body has been judged and
        // refused.
        for (int i = 0; i < 4000 && server_.requestCount("/b") < 2; ++i)
            step();
        EXPECT_TRUE(downloader.m_lastFailure.starts_with("b : content hash "))
            << downloader.m_lastFailure;
        EXPECT_FALSE(fs::exists(downloaded("b")));
        EXPECT_FALSE(ResMgr::s_downloadVer.contains("b"));
        EXPECT_EQ(downloader.m_finishCount, 0);

        server_.remove("/b");  // the folder's true file from now on
        for (int i = 0; i < 4000 && !ended; ++i)
            step();
        ASSERT_TRUE(ended);
        EXPECT_EQ(readFile(downloaded("b")), bodies[0]);
        // Removes the file and its record; otherwise the next case would find "b" up to date and
        // request nothing.
        ResMgr::RemoveFromDownload("b");
        // The loop above waits for a count of two, so each case has to start from zero.
        server_.clearRequests();
    }
    // Failed bundle requests are reported through m_lastFailure and add no line to the error log.
    EXPECT_TRUE(log_.errors().empty());
}

TEST_F(UpdateDowloadTest, AnUnwritableVersionTableEndsTheRunUntilItCanBeWritten) {
    const std::vector<Bytes> bodies = publish({"b"});
    // Blocks the path of the version table, so bundles can be placed but not recorded.
    fs::create_directories(downloaded(std::string(ResMgr::verFile)) + "/inside");
    startRun();
    // Unlike a blocked bundle, a table that cannot be written is not retried within the run: the
    // run ends and names the reason in runError.
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    EXPECT_EQ(downloader_.runError(), "the downloaded version table cannot be written");
    EXPECT_FALSE(updateAnswers_.back());
    EXPECT_FALSE(ResMgr::s_downloadVer.contains("b"));
    // A manifest saved now would describe a bundle that has no record, so the saved and the active
    // manifest both stay as they were.
    EXPECT_FALSE(fs::exists(downloaded("ab")));
    EXPECT_EQ(ABManager::Active->Manifest(), oldManifest_);
    const std::vector<std::string> errors = log_.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("cannot write the downloaded version table: ")) << errors[0];

    fs::remove_all(downloaded(std::string(ResMgr::verFile)));
    UpdateDowload again{&ABManager::UpdateManifest};
    bool againEnded = false;
    world.startTask(host, endsInto(again.StartDowload(server_.baseUrl(), 0), againEnded));
    for (int i = 0; i < 4000 && !againEnded; ++i) {
        world.step(kFrame);
        // This run has a bundle to store, so its own Update has to be called; the fixture's
        // frame() would not do that.
        again.Update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(againEnded);
    EXPECT_TRUE(again.runError().empty());
    EXPECT_EQ(ResMgr::s_downloadVer.at("b")->_md5, hashOf(bodies[0]));
    EXPECT_NE(ABManager::Active->Manifest(), oldManifest_);
}

// Version N had the bundle "ui"; N+1 has "ui/x" and no "ui".
TEST_F(UpdateDowloadTest, AStaleFileWhereAFolderMustGoIsRemoved) {
    const std::vector<Bytes> bodies = publish({"ui/x"});
    // A plain file "ui" stands where the folder for "ui/x" has to be created, so the folder cannot
    // be made until the file is gone.
    writeFile(downloaded("ui"), Bytes{1, 2, 3});
    ResMgr::Save("ui", "0123456789abcdef0123456789abcdef");
    startRun();
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    EXPECT_TRUE(downloader_.runError().empty());
    EXPECT_EQ(readFile(downloaded("ui/x")), bodies[0]);
    // The record has to go with the file, or the table would still list a bundle that is no longer
    // on disk.
    EXPECT_FALSE(ResMgr::s_downloadVer.contains("ui"));
    EXPECT_TRUE(ResMgr::s_downloadVer.contains("ui/x"));
    EXPECT_TRUE(log_.errors().empty());
}

// The server went back to the packaged content: the downloaded copies go, and
// with them the saved manifest that described them.
TEST_F(UpdateDowloadTest, ARollbackRemovesTheSavedManifestWithTheCopies) {
    const std::vector<Bytes> bodies = publish({"core", "ui"});
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "core" : "ui";
        // The packaged hash equals the one in the server's manifest, while the downloaded record
        // below has another. The packaged copies are therefore current and the downloaded ones
        // superfluous.
        ResMgr::s_streamingVer[name] =
            std::make_shared<ABVersionData>(ABVersionData{name, hashOf(bodies[i])});
        writeFile(downloaded(name), Bytes{9});
        ResMgr::Save(name, "0123456789abcdef0123456789abcdef");
    }
    // Its content does not matter here; the test checks that the file is gone after the run.
    writeFile(downloaded("ab"), ResMgr::encodeByte(Bytes{1, 2, 3}, -1));
    startRun();
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    EXPECT_TRUE(downloader_.runError().empty());
    EXPECT_EQ(downloader_.m_UpdateCount, 0);
    for (const char* name : {"core", "ui", "ab"})
        EXPECT_FALSE(fs::exists(downloaded(name))) << name;
    EXPECT_TRUE(ResMgr::s_downloadVer.empty());
}

// keel-pack takes these names as they are; the server must see the file names.
TEST_F(UpdateDowloadTest, BundleNamesArePercentEncodedPerPathSegment) {
    // Sent as they are, "#" would start a fragment and "?" a query, and a server would decode
    // "%41" to "A" and look for "rA".
    const std::vector<std::string> names{"p q", "x#y", "r%41", "d/e f?g"};
    const std::vector<Bytes> bodies = publish(names);
    startRun(3);
    // The slash stays a separator, the space becomes %20 and the question mark of the name %3F.
    // The one plain question mark left starts the version query.
    EXPECT_EQ(downloader_.geturl("d/e f?g"), server_.baseUrl() + "/d/e%20f%3Fg?v=3");
    ASSERT_TRUE(framesUntil([&] { return ended_; }));
    EXPECT_TRUE(downloader_.runError().empty());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(readFile(downloaded(names[i])), bodies[i]);
        // The server counts by decoded path without the query, so the original name is the right
        // key although the request carries an encoded one.
        EXPECT_EQ(server_.requestCount("/" + names[i]), 1u);
    }
    EXPECT_EQ(downloader_.m_lastFailure, "");
}

// One server must not exhaust the player: endless and oversize bodies and
// silent servers are failed requests like any other, retried and reported.
TEST_F(UpdateDowloadTest, EndlessHugeAndSilentBodiesAreFailedRequests) {
    struct Case {
        std::string what;
        std::function<void(const std::string& path)> misbehave;
        std::string failure;
    };
    const std::vector<Bytes> bodies = publish({"b"}, 4000);
    const std::vector<Case> cases{
        {"an endless chunked body", [&](const std::string& path) { server_.serveEndless(path); },
         "b : body larger than 100000 bytes"},
        {"a huge announced length",
         [&](const std::string& path) { server_.announceLength(path, 1ull << 40); },
         "b : body larger than 100000 bytes"},
        {"no headers", [&](const std::string& path) { server_.stall(path); },
         "b : no data received for 0.2 s"},
        {"silence mid-body",
         [&](const std::string& path) {
             server_.goSilent(path, std::string(bodies[0].begin(), bodies[0].end()), 1000);
         },
         "b : no data received for 0.2 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.misbehave("/b");
        UpdateDowload downloader{&ABManager::UpdateManifest};
        // At most 100000 bytes, far above the real bundle of about 4000 so that it still passes
        // later, and at most 200 ms of silence, which keeps the test short.
        downloader.requestLimits = {100000, std::chrono::milliseconds(200)};
        bool ended = false;
        world.startTask(host, endsInto(downloader.StartDowload(server_.baseUrl(), 0), ended));
        const auto step = [&] {
            world.step(kFrame);
            downloader.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        // Up to 4000 steps of at least 1 ms leave some 4 s of real time, enough for the 200 ms
        // limit on silence to run out.
        for (int i = 0; i < 4000 && downloader.m_lastFailure.empty(); ++i)
            step();
        EXPECT_EQ(downloader.m_lastFailure, c.failure);
        EXPECT_FALSE(fs::exists(downloaded("b")));
        EXPECT_FALSE(ResMgr::s_downloadVer.contains("b"));

        // The server now sends the real file, so the same run recovers with its next attempt and
        // needs no new start.
        server_.remove("/b");
        for (int i = 0; i < 4000 && !ended; ++i)
            step();
        ASSERT_TRUE(ended);
        EXPECT_EQ(readFile(downloaded("b")), bodies[0]);
        // Makes "b" outdated again for the next case, and leaves an empty table and the manifest
        // as the only files in the listing below.
        ResMgr::RemoveFromDownload("b");
    }
    // Nothing of the refused bodies is left in the download root.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(ResMgr::DownloadPath))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"DqznwqKqjhSjw", "ab"}));
}

// The disk fills while a body arrives: what arrived is lost, so the bundle is
// fetched again, each time after a longer pause, and the scripts hear of it
// once. Nothing of it is left behind.
TEST_F(UpdateDowloadTest, AFullDiskFetchesAgainAfterGrowingPausesAndReportsOnce) {
    // A bundle of 256 KiB can never fit on the 64 KiB disk, so every fetch fails while its body is
    // being written.
    publish({"big"}, 256 * 1024);
    // The body runs in a process apart from the test's own, so a failed check there is returned as
    // text and asserted on afterwards.
    const auto report = test::onTinyDisk(64 * 1024, [&](const std::string& disk) -> std::string {
        ResMgr::DownloadPath = disk + "/QxiTd/";
        int diskFull = 0;
        LuaUtils::OnDiskFull = [&] { ++diskFull; };
        UpdateDowload downloader{&ABManager::UpdateManifest};
        bool ended = false;
        world.startTask(host, endsInto(downloader.StartDowload(server_.baseUrl(), 0), ended));
        // The server counts in the parent process: the failures are seen here.
        std::vector<double> failedAt;
        std::string failure;
        const auto step = [&](double dt) {
            world.step(dt);
            downloader.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!downloader.m_lastFailure.empty()) {
                failedAt.push_back(world.clock().unscaledTime);
                // Takes the message and clears it, so that the next failure shows up as a new one,
                // even with the same text.
                failure = std::exchange(downloader.m_lastFailure, "");
            }
        };
        for (int i = 0; i < 4000 && failedAt.size() < 4; ++i)
            step(kFrame);
        // On a busy machine the last failed fetch's temp file may still be on
        // its way out: it goes with its failure, long before the next fetch.
        const auto empty = [] { return fs::is_empty(ResMgr::DownloadPath); };
        // Tiny steps: 2000 of 0.001 s are 2 simulated seconds at most, less than the pause now
        // running, so no new fetch can start while the leftovers are cleared.
        for (int i = 0; i < 2000 && !empty(); ++i)
            step(0.001);
        if (ended || downloader.m_finishCount != 0)
            return "the bundle was stored on a full disk";
        if (failedAt.size() < 4)
            return "the bundle was not fetched again";
        if (diskFull != 1)
            return "the disk-full function was called " + std::to_string(diskFull) + " times";
        // The pauses are 1, 2 and 4 s: the fourth fetch comes at least 4 s after the third.
        if (failedAt[3] - failedAt[2] < 4.0)
            return "the pause did not grow: " + std::to_string(failedAt[3] - failedAt[2]) + " s";
        if (!failure.starts_with("big : "))
            return "the failure is not reported: " + failure;
        // Returns at the first entry found and names it, so the report says what was left over.
        for (const auto& entry : fs::directory_iterator(ResMgr::DownloadPath))
            return "left behind: " + entry.path().filename().string();
        return "";
    });
    // Without a report the small disk could not be mounted, so the test is skipped and does not
    // fail.
    if (!report)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(*report, "");
}

}  // namespace
}  // namespace keel
