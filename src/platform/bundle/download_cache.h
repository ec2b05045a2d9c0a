#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/bundle_cache_index.h"
#include "platform/bundle/hash128.h"
#include "platform/web/file_or_url_fetch.h"

namespace keel::platform {

class CachedBundleRequest;

// The engine's cache of bundles fetched by URL (file://, http://, https://),
// keyed by (URL, hash). The hash is only a key: the content is not checked
// against it. A bundle held under a key is served from the cache folder
// without reading the URL; otherwise the URL is fetched, the bytes are kept
// (when they form a bundle and fit the maximum space) and the bundle is
// loaded from them. Least recently used entries are evicted beyond the
// maximum space; an entry larger than the maximum is served but not kept.
//
// The folder defaults to AppFolders::current().persistent + "/bundle-cache"
// (read when first needed); without a folder nothing is kept. The cache
// touches only its own files there ("*.bundle" and "index.json"). Main
// thread only; a request must not outlive its cache.
class DownloadCache {
public:
    static constexpr std::int64_t kDefaultMaximumSpace = std::int64_t{4} << 30;  // 4 GiB

    static DownloadCache& shared();
    DownloadCache() = default;
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    // Evicts at once down to the new maximum; negative counts as 0.
    void setMaximumAvailableStorageSpace(std::int64_t bytes);
    std::int64_t maximumAvailableStorageSpace() const { return maximumSpace_; }
    // Removes every cached bundle; true when the cache is empty afterwards.
    bool clearCache();
    // Writes what is known only in memory: which entries were used last. A
    // cache hit does not write the index; the next change of the entries, this
    // call or the cache's end does.
    void flush();

    // "" returns to the default folder.
    void setFolder(std::string folder);
    // The folder in use, "" when there is none.
    std::string folder() const;

    std::unique_ptr<CachedBundleRequest> loadFromCacheOrDownload(std::string url, Hash128 hash);

    bool isCached(const std::string& url, const Hash128& hash);
    std::int64_t usedSpace();
    std::size_t entryCount();

private:
    friend class CachedBundleRequest;

    BundleCacheIndex* index();
    // The cached bytes under the key (then the most recently used), or none.
    std::optional<Bytes> read(const std::string& url, const Hash128& hash);
    void store(const std::string& url, const Hash128& hash, std::span<const std::uint8_t> bytes);
    void forget(const std::string& url, const Hash128& hash);

    std::string folder_;
    std::int64_t maximumSpace_ = kDefaultMaximumSpace;
    std::unique_ptr<BundleCacheIndex> index_;
};

// A bundle load through the download cache; done at a later poll. error()
// holds the fetch's error text (empty while all is well). A fetched body that
// is no bundle ends done with no bundle, an empty error() and the reason in
// bundleError().
class CachedBundleRequest final : public AsyncOperation, public Pollable {
public:
    CachedBundleRequest(const CachedBundleRequest&) = delete;
    CachedBundleRequest& operator=(const CachedBundleRequest&) = delete;

    bool isDone() const override { return done_; }
    float progress() const override;
    const std::string& error() const { return error_; }
    const std::string& bundleError() const { return bundleError_; }
    Handle<AssetBundle> bundle() const { return Handle<AssetBundle>(bundle_.get()); }
    // Ownership of the bundle; a bundle never taken is unloaded (without its
    // objects) with the request.
    std::unique_ptr<AssetBundle> takeBundle() { return std::move(bundle_); }
    bool servedFromCache() const { return servedFromCache_; }
    const std::string& url() const { return url_; }
    const Hash128& hash() const { return hash_; }

    bool poll() override;

private:
    friend class DownloadCache;
    CachedBundleRequest(DownloadCache& cache, std::string url, Hash128 hash);

    bool serveFromCache();
    void startFetch();
    void finishFetch();
    void load(Bytes bytes);

    DownloadCache& cache_;
    std::string url_;
    Hash128 hash_;
    std::unique_ptr<FileOrUrlFetch> fetch_;
    std::unique_ptr<AssetBundle> bundle_;
    std::string error_;
    std::string bundleError_;
    bool servedFromCache_ = false;
    bool done_ = false;
};

}  // namespace keel::platform
