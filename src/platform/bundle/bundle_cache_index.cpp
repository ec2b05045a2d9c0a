#include "platform/bundle/bundle_cache_index.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/fs/files.h"
#include "platform/json/json.h"
#include "platform/log/log.h"

namespace fs = std::filesystem;

namespace keel::platform {
namespace {

constexpr const char* kIndexFile = "index.json";
constexpr const char* kBundleExtension = ".bundle";

bool isCacheFileName(const std::string& name) {
    return name.size() > 7 && name.ends_with(kBundleExtension) &&
           name.find('/') == std::string::npos;
}

}  // namespace

BundleCacheIndex::BundleCacheIndex(std::string folder) : folder_(std::move(folder)) {
    load();
    deleteStrayFiles();
}

std::string BundleCacheIndex::fileNameFor(const std::string& url, const Hash128& hash) {
    return contentHash(url).toString() + "-" + hash.toString() + kBundleExtension;
}

void BundleCacheIndex::load() {
    auto bytes = readWholeFile(folder_ + "/" + kIndexFile);
    if (!bytes)
        return;
    const Json doc = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("entries") ||
        !doc["entries"].is_array()) {
        return;
    }
    for (const Json& item : doc["entries"]) {
        if (!item.is_object() || !item.contains("url") || !item["url"].is_string() ||
            !item.contains("hash") || !item["hash"].is_string()) {
            continue;
        }
        auto hash = Hash128::parse(item["hash"].get<std::string>());
        if (!hash)
            continue;
        Entry entry{item["url"].get<std::string>(), *hash, {}, 0};
        entry.file = fileNameFor(entry.url, entry.hash);
        std::error_code ec;
        const auto size = fs::file_size(pathOf(entry), ec);
        if (ec || find(entry.url, entry.hash))
            continue;
        entry.size = static_cast<std::int64_t>(size);
        entries_.push_back(std::move(entry));
    }
}

void BundleCacheIndex::deleteStrayFiles() {
    std::set<std::string> known;
    for (const auto& entry : entries_)
        known.insert(entry.file);
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder_, ec)) {
        const std::string name = item.path().filename().string();
        if (isCacheFileName(name) && !known.contains(name))
            fs::remove(item.path(), ec);
    }
}

void BundleCacheIndex::save() {
    OrderedJson list = OrderedJson::array();
    for (const auto& entry : entries_) {
        OrderedJson item;
        item["url"] = entry.url;
        item["hash"] = entry.hash.toString();
        item["file"] = entry.file;
        item["size"] = entry.size;
        list.push_back(std::move(item));
    }
    OrderedJson doc;
    doc["entries"] = std::move(list);
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::string error;
    if (!replaceFileAtomically(folder_ + "/" + kIndexFile, doc.dump(), &error)) {
        logError("bundle cache: cannot write its index: " + error);
    }
}

std::vector<BundleCacheIndex::Entry>::iterator BundleCacheIndex::position(const std::string& url,
                                                                          const Hash128& hash) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.hash == hash && e.url == url; });
}

const BundleCacheIndex::Entry* BundleCacheIndex::find(const std::string& url,
                                                      const Hash128& hash) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.hash == hash && e.url == url; });
    return it == entries_.end() ? nullptr : &*it;
}

void BundleCacheIndex::touch(const std::string& url, const Hash128& hash) {
    const auto it = position(url, hash);
    if (it == entries_.end() || it + 1 == entries_.end())
        return;
    std::rotate(it, it + 1, entries_.end());
    save();
}

void BundleCacheIndex::insert(Entry entry) {
    if (auto it = position(entry.url, entry.hash); it != entries_.end())
        entries_.erase(it);
    entries_.push_back(std::move(entry));
    save();
}

void BundleCacheIndex::erase(const std::string& url, const Hash128& hash) {
    const auto it = position(url, hash);
    if (it == entries_.end())
        return;
    removeFile(*it);
    entries_.erase(it);
    save();
}

void BundleCacheIndex::evictTo(std::int64_t limit) {
    bool changed = false;
    while (!entries_.empty() && totalSize() > limit) {
        removeFile(entries_.front());
        entries_.erase(entries_.begin());
        changed = true;
    }
    if (changed)
        save();
}

bool BundleCacheIndex::clear() {
    bool allRemoved = true;
    for (const auto& entry : entries_)
        allRemoved = removeFile(entry) && allRemoved;
    entries_.clear();
    std::error_code ec;
    if (!fs::is_directory(folder_, ec))
        return allRemoved;  // nothing was ever kept
    deleteStrayFiles();
    save();
    return allRemoved;
}

bool BundleCacheIndex::removeFile(const Entry& entry) {
    std::error_code ec;
    fs::remove(pathOf(entry), ec);
    return !ec;
}

std::int64_t BundleCacheIndex::totalSize() const {
    std::int64_t total = 0;
    for (const auto& entry : entries_)
        total += entry.size;
    return total;
}

}  // namespace keel::platform
