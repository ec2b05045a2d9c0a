/*
 * Drives a disk cache of downloaded bundles from end to end. A local HTTP server serves small
 * generated bundles, the cache loads them by URL and hash, and the server's request counts show
 * whether a load reached the network or was answered from disk. A request comes back unfinished
 * and has to be pumped until it is done before its result is read. To stand in for a later run,
 * some tests put a second DownloadCache on the first one's folder, so that it knows only what the
 * first has written there.
 */
#include "platform/bundle/download_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/json/json.h"
#include "support/http_test_server.h"
#include "support/pump.h"
#include "support/temp_folder.h"

namespace keel::platform {
namespace {

using test::HttpTestServer;
using test::pumpUntilDone;
using test::TempFolder;

// The name is stored in the bundle, so a test can tell which bundle came back. The payload is
// filler that only sets the size.
Bytes bundleBytes(const std::string& name, std::size_t payload = 100) {
    BundleWriter writer(name);
    writer.add("data.bytes", AssetType::Text, std::string(payload, 'd'));
    return writer.build();
}

class DownloadCacheTest : public ::testing::Test {
protected:
    DownloadCacheTest() { cache.setFolder(folder.file("cache")); }

    // Serves a bundle named after the path ("/bundles/x" -> "x").
    std::string publish(const std::string& name, std::size_t payload = 100) {
        const std::string path = "/bundles/" + name;
        server.serve(path, bundleBytes(name, payload));
        return server.url(path);
    }

    // Even a hit must not be done on return, so callers can treat hits and downloads alike. The
    // bundle goes with the request, so the caller keeps the returned pointer for as long as it
    // uses the bundle.
    std::unique_ptr<CachedBundleRequest> load(const std::string& url, const Hash128& hash) {
        auto request = cache.loadFromCacheOrDownload(url, hash);
        EXPECT_FALSE(request->isDone());
        EXPECT_TRUE(pumpUntilDone(*request));
        return request;
    }

    // Loads and unloads; answers whether a bundle came.
    bool loadOnce(const std::string& url, const Hash128& hash) {
        // The answer is taken before the request is destroyed at the end of the function, which is
        // what unloads the bundle.
        auto request = load(url, hash);
        return request->bundle().alive();
    }

    // Members are destroyed in reverse order, so the cache goes first, while the folder object it
    // writes into still exists.
    TempFolder folder;
    HttpTestServer server;
    DownloadCache cache;
    // These are hashes of labels, not of the served bytes. The loads succeed all the same, so the
    // hash acts as a part of the key and is not compared with the content.
    const Hash128 v1 = contentHash(std::string_view("v1"));
    const Hash128 v2 = contentHash(std::string_view("v2"));
};

TEST_F(DownloadCacheTest, ServesAKnownKeyWithoutReadingTheUrl) {
    const std::string url = publish("core");
    auto first = load(url, v1);
    EXPECT_EQ(first->error(), "");
    ASSERT_TRUE(first->bundle());
    EXPECT_EQ(first->bundle()->name(), "core");
    EXPECT_FALSE(first->servedFromCache());
    EXPECT_EQ(server.requestCount("/bundles/core"), 1u);
    // Ends the first request and its bundle, so the second load starts while the test holds no
    // bundle of that name.
    first.reset();

    auto second = load(url, v1);
    ASSERT_TRUE(second->bundle());
    EXPECT_TRUE(second->servedFromCache());
    // The count stays at 1: a hit sends no request at all, not even one to ask whether the bundle
    // has changed.
    EXPECT_EQ(server.requestCount("/bundles/core"), 1u);
    second.reset();

    EXPECT_TRUE(loadOnce(url, v2));  // a new hash is a new key
    EXPECT_EQ(server.requestCount("/bundles/core"), 2u);
    // The entry for v2 stands beside the one for v1 instead of replacing it, although the URL is
    // the same.
    EXPECT_EQ(cache.entryCount(), 2u);
}

TEST_F(DownloadCacheTest, KeepsEntriesAcrossInstancesAndFileUrls) {
    const Bytes bytes = bundleBytes("packaged");
    const std::string path =
        folder.write("packaged/packaged", std::string(bytes.begin(), bytes.end()));
    const std::string url = "file://" + path;
    EXPECT_TRUE(loadOnce(url, v1));
    // With the source file gone, only the cached copy can answer the next load.
    std::filesystem::remove(path);

    DownloadCache later;  // as in the next run of the app
    // The first cache is still alive here, so the entry has to be on disk once its load is done,
    // not only after the destructor has run.
    later.setFolder(cache.folder());
    auto request = later.loadFromCacheOrDownload(url, v1);
    ASSERT_TRUE(pumpUntilDone(*request));
    EXPECT_TRUE(request->servedFromCache());
    EXPECT_TRUE(request->bundle());
}

// A file:// URL of a folder whose name is not UTF-8 is kept and found again.
TEST_F(DownloadCacheTest, KeepsUrlsThatAreNotUtf8) {
    const Bytes bytes = bundleBytes("odd");
    const std::string path =
        folder.write("content\xFF\xC0/odd", std::string(bytes.begin(), bytes.end()));
    // The two odd bytes never occur in UTF-8, and they go into the URL as they are, without
    // percent-encoding.
    const std::string url = "file://" + path;
    EXPECT_TRUE(loadOnce(url, v1));
    EXPECT_TRUE(cache.isCached(url, v1));
    std::filesystem::remove(path);

    DownloadCache later;
    later.setFolder(cache.folder());
    // The second instance knows the URL only from the folder, so its bytes must survive being
    // written and read back for this lookup to match.
    EXPECT_TRUE(later.isCached(url, v1));
    auto request = later.loadFromCacheOrDownload(url, v1);
    ASSERT_TRUE(pumpUntilDone(*request));
    EXPECT_TRUE(request->servedFromCache());
}

// A hit changes only recency, which is written with the next change of the
// entries or by flush(), never by the hit itself.
TEST_F(DownloadCacheTest, AHitDoesNotRewriteTheIndex) {
    const std::string a = publish("a"), b = publish("b"), c = publish("c");
    EXPECT_TRUE(loadOnce(a, v1));
    EXPECT_TRUE(loadOnce(b, v1));
    const std::string indexPath = cache.folder() + "/index.json";
    // Reads the index from disk anew at each call. Entries are listed from the least to the most
    // recently used.
    const auto urlsOnDisk = [&] {
        std::vector<std::string> urls;
        auto bytes = readWholeFile(indexPath);
        const Json doc = Json::parse(bytes.value());
        for (const auto& entry : doc["entries"])
            urls.push_back(entry["url"].get<std::string>());
        return urls;
    };
    const auto before = std::filesystem::last_write_time(indexPath);

    auto hit = load(a, v1);
    ASSERT_TRUE(hit->servedFromCache());
    EXPECT_EQ(std::filesystem::last_write_time(indexPath), before);
    // Backs up the time check, which could miss a rewrite within the clock's resolution: had the
    // hit been written, the order would be b, a.
    EXPECT_EQ(urlsOnDisk(), (std::vector<std::string>{a, b}));

    EXPECT_TRUE(loadOnce(c, v1));
    // Storing c writes the index and carries the waiting hit on a along with it: a, b becomes b,
    // a, and c goes last.
    EXPECT_EQ(urlsOnDisk(), (std::vector<std::string>{b, a, c}));

    EXPECT_TRUE(loadOnce(b, v1));
    // The hit on b has so far changed only the order in memory; flush() brings it to disk without
    // any new entry.
    cache.flush();
    EXPECT_EQ(urlsOnDisk(), (std::vector<std::string>{a, c, b}));
}

TEST_F(DownloadCacheTest, PendingRecencyNeverMakesADeletedFolderAgain) {
    const std::string a = publish("a"), b = publish("b");
    {
        DownloadCache own;
        own.setFolder(folder.file("own"));
        // The third load is a hit on a, so its recency is still unwritten when the folder is
        // removed. The cache is then destroyed at the end of the block, which must not bring the
        // folder back.
        for (const std::string& url : {a, b, a})
            EXPECT_TRUE(pumpUntilDone(*own.loadFromCacheOrDownload(url, v1)));
        std::filesystem::remove_all(own.folder());
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("own")));
}

TEST_F(DownloadCacheTest, EvictsTheLeastRecentlyUsedBeyondTheLimit) {
    const std::string a = publish("a"), b = publish("b"), c = publish("c");
    // The three bundles have one-letter names and equal payloads, so the size of one stands for
    // each. The limit is inclusive: two entries that fill it exactly both stay.
    const auto entrySize = static_cast<std::int64_t>(bundleBytes("a").size());
    cache.setMaximumAvailableStorageSpace(2 * entrySize);

    EXPECT_TRUE(loadOnce(a, v1));
    EXPECT_TRUE(loadOnce(b, v1));
    EXPECT_TRUE(loadOnce(a, v1));  // a is now the most recently used
    // The order is now b, a, so storing c evicts b. Without the second load of a, the order would
    // be a, b and a would go.
    EXPECT_TRUE(loadOnce(c, v1));
    EXPECT_TRUE(cache.isCached(a, v1));
    EXPECT_FALSE(cache.isCached(b, v1));
    EXPECT_TRUE(cache.isCached(c, v1));
    EXPECT_EQ(cache.usedSpace(), 2 * entrySize);

    // Lowering the limit evicts at once, without waiting for a load. Of a and c, a is the older
    // and goes.
    cache.setMaximumAvailableStorageSpace(entrySize);
    EXPECT_EQ(cache.entryCount(), 1u);
    EXPECT_TRUE(cache.isCached(c, v1));
}

TEST_F(DownloadCacheTest, AnEntryLargerThanTheLimitIsServedButNotKept) {
    const std::string big = publish("big", 5000);
    const std::string small = publish("small");
    EXPECT_TRUE(loadOnce(small, v1));
    cache.setMaximumAvailableStorageSpace(1000);

    EXPECT_TRUE(loadOnce(big, v1));
    EXPECT_FALSE(cache.isCached(big, v1));
    // Evicting the small entry would not have made enough room for the big one, so it has to stay.
    EXPECT_TRUE(cache.isCached(small, v1));
    EXPECT_TRUE(loadOnce(big, v1));
    EXPECT_EQ(server.requestCount("/bundles/big"), 2u);
}

TEST_F(DownloadCacheTest, ClearCacheRemovesEveryBundle) {
    const std::string url = publish("cleared");
    EXPECT_TRUE(loadOnce(url, v1));
    EXPECT_TRUE(cache.clearCache());
    EXPECT_EQ(cache.entryCount(), 0u);
    EXPECT_EQ(cache.usedSpace(), 0);
    // Looks at the files themselves, since the counters could read zero while bundles stay on
    // disk. Only bundle files count; others may remain in the folder.
    for (const auto& item : std::filesystem::directory_iterator(cache.folder())) {
        EXPECT_NE(item.path().extension(), ".bundle") << item.path();
    }
    EXPECT_TRUE(loadOnce(url, v1));
    EXPECT_EQ(server.requestCount("/bundles/cleared"), 2u);
}

TEST_F(DownloadCacheTest, ABrokenCachedCopyIsFetchedAgain) {
    const std::string url = publish("broken");
    EXPECT_TRUE(loadOnce(url, v1));
    // Cuts the stored bundle to 7 bytes behind the cache's back. The key is still known, so the
    // damage can only show when the copy is read, and the load must then fall back to the URL.
    for (const auto& item : std::filesystem::directory_iterator(cache.folder())) {
        if (item.path().extension() == ".bundle")
            std::filesystem::resize_file(item.path(), 7);
    }
    auto request = load(url, v1);
    EXPECT_TRUE(request->bundle());
    EXPECT_FALSE(request->servedFromCache());
    EXPECT_EQ(server.requestCount("/bundles/broken"), 2u);
}

TEST_F(DownloadCacheTest, FetchErrorsAndInvalidBodies) {
    server.serve("/not-a-bundle", std::string("<html>oops</html>"));
    struct Case {
        const char* what;
        std::string url;
        // True when the fetch itself fails and error() tells why. False when a body arrives but is
        // no bundle: error() then stays empty and bundleError() has the reason.
        bool fetchError;
    };
    const std::vector<Case> cases = {
        {"404", server.url("/missing"), true},
        {"missing file", "file://" + folder.file("missing"), true},
        {"not a bundle", server.url("/not-a-bundle"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = load(c.url, v1);
        EXPECT_FALSE(request->bundle());
        EXPECT_EQ(request->error().empty(), !c.fetchError) << request->error();
        if (!c.fetchError) {
            EXPECT_NE(request->bundleError().find("bad magic"), std::string::npos);
        }
        EXPECT_FALSE(cache.isCached(c.url, v1));
    }
}

TEST_F(DownloadCacheTest, ProgressFollowsTheDownload) {
    const Bytes bytes = bundleBytes("slow", 2000);
    // The server stops after half of the body, which gives the test a steady moment with progress
    // above 0 and below 1.
    server.holdPartway("/slow", std::string(bytes.begin(), bytes.end()), bytes.size() / 2);
    auto request = cache.loadFromCacheOrDownload(server.url("/slow"), v1);
    ASSERT_TRUE(test::pumpUntil([&] { return request->progress() > 0.0f; }));
    EXPECT_FALSE(request->isDone());
    EXPECT_LT(request->progress(), 1.0f);
    // Has to come before the next pump, as the request cannot finish while the second half is held
    // back.
    server.releaseHeld();
    ASSERT_TRUE(pumpUntilDone(*request));
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_TRUE(request->bundle());
}

// Does without the fixture, which sets a folder explicitly and so would hide the default.
TEST(DownloadCacheFolder, DefaultsToThePersistentFolder) {
    TempFolder folder;
    // The folders are shared by the whole process, so a copy is kept and put back at the end for
    // the tests that run later.
    const AppFolders saved = AppFolders::current();
    AppFolders::current().persistent = folder.path();
    DownloadCache cache;
    EXPECT_EQ(cache.folder(), folder.path() + "/bundle-cache");
    // Clearing a folder that does not exist succeeds and does not create it.
    EXPECT_TRUE(cache.clearCache());
    EXPECT_FALSE(std::filesystem::exists(cache.folder()));
    // The same cache now answers with an empty folder, so the default is looked up when asked for,
    // not fixed at construction. Clearing without a folder succeeds too.
    AppFolders::current().persistent.clear();
    EXPECT_EQ(cache.folder(), "");
    EXPECT_TRUE(cache.clearCache());
    AppFolders::current() = saved;
}

}  // namespace
}  // namespace keel::platform
