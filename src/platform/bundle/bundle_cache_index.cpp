/*
 * Keeps the list of cached bundle files in memory and mirrors it to a JSON index in the same
 * folder. Construction loads the entries whose files exist and then deletes bundle files that none
 * of them names, so load() has to run first. The order of entries_ is the recency order: touch()
 * and insert() move an entry to the back, and evictTo() removes from the front. Adding or removing
 * entries saves at once, while touch() only sets recencyPending_ for a later save or flush().
 */
#include "platform/bundle/bundle_cache_index.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

#include "platform/fs/files.h"
#include "platform/json/json.h"
#include "platform/json/json_limits.h"
#include "platform/json/utf8.h"
#include "platform/log/log.h"
#include "platform/text/hex.h"

namespace fs = std::filesystem;

namespace keel::platform {
namespace {

constexpr const char* kIndexFile = "index.json";
constexpr const char* kBundleExtension = ".bundle";

bool isCacheFileName(const std::string& name) {
    // The extension alone is 7 characters, so a file called just ".bundle" does not count and is
    // left in place.
    return name.size() > 7 && name.ends_with(kBundleExtension) &&
           name.find('/') == std::string::npos;
}

std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Goes through unsigned char because a plain char may be negative, which would make the
        // shift produce an index outside kDigits.
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

// Reverses toHex(): "e9" gives 14 * 16 + 9 = 233. An odd length or a non-hex digit yields none,
// and load() then skips that entry; an empty string gives an empty result.
std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigitValue(hex[i]), low = hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

// A URL is kept as text when it is UTF-8, which JSON can hold; any other URL
// (a file:// URL of a folder whose name is not UTF-8) as the hex of its bytes.
void putUrl(OrderedJson& item, const std::string& url) {
    if (isUtf8(url)) {
        item["url"] = url;
    } else {
        item["urlHex"] = toHex(url);
    }
}

std::optional<std::string> urlOf(const Json& item) {
    // The text form wins when both keys are present; a "url" that is not a string falls through to
    // "urlHex".
    if (item.contains("url") && item["url"].is_string())
        return item["url"].get<std::string>();
    if (item.contains("urlHex") && item["urlHex"].is_string())
        return fromHex(item["urlHex"].get<std::string>());
    return std::nullopt;
}

}  // namespace

BundleCacheIndex::BundleCacheIndex(std::string folder) : folder_(std::move(folder)) {
    load();
    deleteStrayFiles();
}

BundleCacheIndex::~BundleCacheIndex() {
    flush();
}

void BundleCacheIndex::flush() {
    if (!recencyPending_)
        return;
    // Cleared even when the folder is gone, so the change is dropped and not retried.
    recencyPending_ = false;
    std::error_code ec;
    if (fs::is_directory(folder_, ec))  // a folder deleted meanwhile is not made again
        save();
}

// Both parts are hashes in text form, so characters in the URL cannot affect the path, and the
// same key gives the same name each time.
std::string BundleCacheIndex::fileNameFor(const std::string& url, const Hash128& hash) {
    return contentHash(url).toString() + "-" + hash.toString() + kBundleExtension;
}

// A missing or malformed index leaves entries_ empty without an error, after which
// deleteStrayFiles() removes every cache file in the folder. A single bad item is only skipped.
void BundleCacheIndex::load() {
    auto bytes = readWholeFile(folder_ + "/" + kIndexFile);
    if (!bytes)
        return;
    const auto parsed = parseJsonBounded(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!parsed || !parsed->is_object() || !parsed->contains("entries") ||
        !(*parsed)["entries"].is_array()) {
        return;
    }
    for (const Json& item : (*parsed)["entries"]) {
        if (!item.is_object() || !item.contains("hash") || !item["hash"].is_string())
            continue;
        auto url = urlOf(item);
        auto hash = Hash128::parse(item["hash"].get<std::string>());
        if (!url || !hash)
            continue;
        Entry entry{std::move(*url), *hash, {}, 0};
        // The name is computed again from the key and the stored "file" value is not read, so an
        // edited index cannot point at another path. It must be set before pathOf() is used below.
        entry.file = fileNameFor(entry.url, entry.hash);
        std::error_code ec;
        const auto size = fs::file_size(pathOf(entry), ec);
        // Skips entries whose file cannot be measured, and later duplicates of a key. The size
        // comes from the disk, not from the index, so totalSize() counts what is really there.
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
        // Only names with the cache's extension are candidates, which is what spares index.json.
        if (isCacheFileName(name) && !known.contains(name))
            fs::remove(item.path(), ec);
    }
}

void BundleCacheIndex::save() {
    OrderedJson list = OrderedJson::array();
    for (const auto& entry : entries_) {
        OrderedJson item;
        putUrl(item, entry.url);
        item["hash"] = entry.hash.toString();
        item["file"] = entry.file;
        item["size"] = entry.size;
        list.push_back(std::move(item));
    }
    OrderedJson doc;
    doc["entries"] = std::move(list);
    // The whole list is written in its current order, so any pending recency change goes out with
    // it. A failed write is logged and the list in memory stays in use.
    recencyPending_ = false;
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
    // An entry that is already last needs no move, so repeated use of the newest bundle causes no
    // index write.
    if (it == entries_.end() || it + 1 == entries_.end())
        return;
    // Moves one entry to the back and keeps the order of the rest: touching A in A, B, C gives B,
    // C, A.
    std::rotate(it, it + 1, entries_.end());
    recencyPending_ = true;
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
    // The file goes first, while the iterator still refers to the entry that holds its name.
    removeFile(*it);
    entries_.erase(it);
    save();
}

void BundleCacheIndex::evictTo(std::int64_t limit) {
    bool changed = false;
    // With sizes 60, 30 and 50 and a limit of 100, the total of 140 exceeds it, the 60 goes, and
    // 80 remains. Even the newest entry is removed if it alone is above the limit.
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
    // Reset here because the early return below skips save(), which would otherwise clear it.
    recencyPending_ = false;
    std::error_code ec;
    if (!fs::is_directory(folder_, ec))
        return allRemoved;  // nothing was ever kept
    deleteStrayFiles();
    save();
    return allRemoved;
}

bool BundleCacheIndex::removeFile(const Entry& entry) {
    std::error_code ec;
    // Removing a file that does not exist sets no error, so an entry whose file is already gone
    // counts as removed.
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
