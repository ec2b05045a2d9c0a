#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bundle/hash128.h"

namespace keel::platform {

// What the download cache holds: one file per (URL, hash) in its folder, and
// "index.json" there listing the entries from least to most recently used:
//
//   {"entries": [{"url": "...", "hash": "<32 hex>", "file": "<name>.bundle",
//                 "size": bytes}, ...]}
//
// A URL that is not UTF-8 is kept as "urlHex": the hex of its bytes, in place
// of "url".
//
// Made for a folder, it reads the index, drops entries whose file is gone and
// deletes ".bundle" files that no entry names. A change of what it holds (an
// entry added or removed) is written back at once; a change of recency alone
// (touch) only with the next such change, by flush() or when the index goes.
// File names are derived from the key, never from the URL's text.
class BundleCacheIndex {
public:
    struct Entry {
        std::string url;
        Hash128 hash;
        std::string file;  // name inside the folder
        std::int64_t size = 0;
    };

    explicit BundleCacheIndex(std::string folder);
    ~BundleCacheIndex();
    BundleCacheIndex(const BundleCacheIndex&) = delete;
    BundleCacheIndex& operator=(const BundleCacheIndex&) = delete;

    const std::string& folder() const { return folder_; }
    std::string pathOf(const Entry& entry) const { return folder_ + "/" + entry.file; }
    static std::string fileNameFor(const std::string& url, const Hash128& hash);

    const Entry* find(const std::string& url, const Hash128& hash) const;
    // Marks the entry as the most recently used, in memory.
    void touch(const std::string& url, const Hash128& hash);
    // Adds (or replaces) the entry as the most recently used; its file must be
    // in place already.
    void insert(Entry entry);
    // Removes the entry and its file.
    void erase(const std::string& url, const Hash128& hash);
    // Removes least recently used entries (and files) until the total size is
    // at most limit.
    void evictTo(std::int64_t limit);
    // Removes every entry and every ".bundle" file; false when a file stayed.
    bool clear();

    // Writes a recency change that is not on disk yet.
    void flush();

    std::int64_t totalSize() const;
    std::size_t size() const { return entries_.size(); }

private:
    void load();
    void deleteStrayFiles();
    void save();
    bool removeFile(const Entry& entry);
    std::vector<Entry>::iterator position(const std::string& url, const Hash128& hash);

    std::string folder_;
    std::vector<Entry> entries_;  // least recently used first
    bool recencyPending_ = false;
};

}  // namespace keel::platform
