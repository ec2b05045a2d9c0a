/*
 * Serves bundles by URL and hash from a folder on disk and fetches them on a miss. A request looks
 * up its key when it is created and from then on moves forward in poll: a hit is read and checked
 * there, while a miss waits for its fetch, then stores and loads the bytes. A cached copy that
 * cannot be read or parsed is dropped, and the request falls back to fetching. Without a folder
 * lookups miss and nothing is stored, but fetching still works.
 */
#include "platform/bundle/download_cache.h"

#include <algorithm>
#include <filesystem>

#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"

namespace keel::platform {

DownloadCache& DownloadCache::shared() {
    // The log is made first so that it outlives the cache, whose end may
    // write the index and report an error.
    Log::engine();
    static DownloadCache cache;
    return cache;
}

void DownloadCache::setMaximumAvailableStorageSpace(std::int64_t bytes) {
    maximumSpace_ = std::max<std::int64_t>(bytes, 0);
    if (auto* entries = index())
        entries->evictTo(maximumSpace_);
}

bool DownloadCache::clearCache() {
    auto* entries = index();
    return !entries || entries->clear();
}

void DownloadCache::flush() {
    // Uses index_ directly: with no index open there is nothing to write, and index() could open
    // one or switch folders.
    if (index_)
        index_->flush();
}

void DownloadCache::setFolder(std::string folder) {
    // Only records the name; an open index for the old folder stays until the next index() call
    // replaces it.
    folder_ = std::move(folder);
}

std::string DownloadCache::folder() const {
    if (!folder_.empty())
        return folder_;
    const std::string& persistent = AppFolders::current().persistent;
    return persistent.empty() ? std::string() : persistent + "/bundle-cache";
}

// Null means there is no folder. A folder change destroys the old index, so callers ask again in
// each operation and do not keep the pointer.
BundleCacheIndex* DownloadCache::index() {
    const std::string current = folder();
    if (current.empty()) {
        index_.reset();
    } else if (!index_ || index_->folder() != current) {
        index_ = std::make_unique<BundleCacheIndex>(current);
    }
    return index_.get();
}

std::unique_ptr<CachedBundleRequest> DownloadCache::loadFromCacheOrDownload(std::string url,
                                                                            Hash128 hash) {
    return std::unique_ptr<CachedBundleRequest>(
        new CachedBundleRequest(*this, std::move(url), hash));
}

bool DownloadCache::isCached(const std::string& url, const Hash128& hash) {
    auto* entries = index();
    return entries && entries->find(url, hash);
}

std::int64_t DownloadCache::usedSpace() {
    auto* entries = index();
    return entries ? entries->totalSize() : 0;
}

std::size_t DownloadCache::entryCount() {
    auto* entries = index();
    return entries ? entries->size() : 0;
}

std::optional<Bytes> DownloadCache::read(const std::string& url, const Hash128& hash) {
    auto* entries = index();
    const auto* entry = entries ? entries->find(url, hash) : nullptr;
    if (!entry)
        return std::nullopt;
    auto bytes = readWholeFile(entries->pathOf(*entry));
    // The index lists the file but it cannot be read; erasing the entry turns the next lookup into
    // a miss. Only a successful read counts as a use.
    if (!bytes) {
        entries->erase(url, hash);
        return std::nullopt;
    }
    entries->touch(url, hash);
    return bytes;
}

void DownloadCache::store(const std::string& url, const Hash128& hash,
                          std::span<const std::uint8_t> bytes) {
    auto* entries = index();
    // An oversized bundle is turned away before anything is written, so it cannot push out the
    // entries already held.
    if (!entries || static_cast<std::int64_t>(bytes.size()) > maximumSpace_)
        return;
    BundleCacheIndex::Entry entry{url, hash, BundleCacheIndex::fileNameFor(url, hash),
                                  static_cast<std::int64_t>(bytes.size())};
    std::error_code ec;
    std::filesystem::create_directories(entries->folder(), ec);
    std::string error;
    // The file is written before its entry is inserted, so a failed write adds nothing to the
    // index.
    if (!replaceFileAtomically(entries->pathOf(entry), bytes, &error)) {
        logError("bundle cache: cannot keep " + logValue(url) + ": " + logValue(error));
        return;
    }
    entries->insert(std::move(entry));
    entries->evictTo(maximumSpace_);
}

void DownloadCache::forget(const std::string& url, const Hash128& hash) {
    if (auto* entries = index())
        entries->erase(url, hash);
}

CachedBundleRequest::CachedBundleRequest(DownloadCache& cache, std::string url, Hash128 hash)
    : cache_(cache), url_(std::move(url)), hash_(hash) {
    // A miss starts the fetch at once; the fetch is polled before us.
    if (!cache_.isCached(url_, hash_))
        startFetch();
    AsyncPump::shared().add(this);
}

float CachedBundleRequest::progress() const {
    if (done_)
        return 1.0f;
    return fetch_ ? fetch_->progress() : 0.0f;
}

bool CachedBundleRequest::poll() {
    // finishFetch clears fetch_, so without this test a later poll would take the null pointer for
    // a pending cache hit and start over.
    if (done_)
        return true;
    if (!fetch_) {
        if (serveFromCache())
            return true;
        startFetch();  // the cached copy is gone or broken; its fetch starts polling next frame
        return false;
    }
    if (!fetch_->isDone())
        return false;
    finishFetch();
    return true;
}

bool CachedBundleRequest::serveFromCache() {
    auto bytes = cache_.read(url_, hash_);
    if (!bytes)
        return false;
    // Checked before load, because load ends the request whatever its result; this way a damaged
    // copy leads to a new fetch instead of an error.
    if (!parseBundle(*bytes, nullptr)) {
        cache_.forget(url_, hash_);
        return false;
    }
    servedFromCache_ = true;
    load(std::move(*bytes));
    return true;
}

void CachedBundleRequest::startFetch() {
    fetch_ = std::make_unique<FileOrUrlFetch>(url_);
}

void CachedBundleRequest::finishFetch() {
    if (!fetch_->error().empty()) {
        error_ = fetch_->error();
        done_ = true;
    } else {
        Bytes bytes = fetch_->takeBytes();
        std::string reason;
        if (parseBundle(bytes, &reason)) {
            // Must come before load, which takes the bytes away. A body that is no bundle is not
            // stored.
            cache_.store(url_, hash_, bytes);
            load(std::move(bytes));
        } else {
            bundleError_ = std::move(reason);
            done_ = true;
        }
    }
    fetch_.reset();
}

void CachedBundleRequest::load(Bytes bytes) {
    auto result = AssetBundle::loadFromMemory(std::move(bytes));
    bundle_ = std::move(result.bundle);
    bundleError_ = std::move(result.error);
    done_ = true;
}

}  // namespace keel::platform
