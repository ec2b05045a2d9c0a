/*
 * Turns a container's bytes into a bundle whose assets are built on demand. The synchronous
 * loaders and the polled requests all end in create(), which parses the table and refuses a name
 * that is already in the process-wide list. Lookups go through findEntry() to a table position,
 * and that same position selects the entry, its bytes and its slot in loaded_. Built assets belong
 * to AssetStore, while the bundle keeps only weak handles. unload() empties this state and frees
 * the name for another bundle.
 */
#include "platform/bundle/asset_bundle.h"

#include <unordered_set>

#include "platform/bundle/asset_store.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"

namespace keel::platform {
namespace {

// The is_transparent marks here and in std::equal_to<> let find() take a string_view without
// building a std::string for each lookup.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

// Names of the bundles loaded now (one engine-wide list). Never destroyed,
// so a bundle that statics tear down late can still leave it.
NameSet& loadedNames() {
    static NameSet* names = new NameSet;
    return *names;
}

// Keeps one name per entry in table order, because the positions the index returns are used
// directly on table_.entries and loaded_.
std::vector<std::string> fullNames(const ParsedBundle& table) {
    std::vector<std::string> names;
    names.reserve(table.entries.size());
    for (const auto& entry : table.entries)
        names.push_back(entry.name);
    return names;
}

}  // namespace

BundleLoadResult AssetBundle::create(Bytes bytes) {
    std::string error;
    auto table = parseBundle(bytes, &error);
    if (!table)
        return {nullptr, std::move(error)};
    // Checked before construction, since the constructor inserts the name unconditionally and a
    // clashing bundle's unload would erase the name of the one already loaded.
    if (isNameLoaded(table->name)) {
        return {nullptr, "a bundle named '" + table->name + "' is already loaded"};
    }
    return {std::unique_ptr<AssetBundle>(new AssetBundle(std::move(*table), std::move(bytes))), {}};
}

BundleLoadResult AssetBundle::loadFromMemory(Bytes bytes) {
    return create(std::move(bytes));
}

BundleLoadResult AssetBundle::loadFromFile(const std::string& path) {
    std::string error;
    auto bytes = readWholeFile(path, &error);
    if (!bytes)
        return {nullptr, std::move(error)};
    return create(std::move(*bytes));
}

std::unique_ptr<BundleCreateRequest> AssetBundle::loadFromMemoryAsync(Bytes bytes) {
    return std::unique_ptr<BundleCreateRequest>(new BundleCreateRequest(std::move(bytes)));
}

std::unique_ptr<BundleCreateRequest> AssetBundle::loadFromFileAsync(std::string path) {
    return std::unique_ptr<BundleCreateRequest>(new BundleCreateRequest(std::move(path)));
}

bool AssetBundle::isNameLoaded(std::string_view bundleName) {
    return loadedNames().find(bundleName) != loadedNames().end();
}

// Members initialise in declaration order: name_ is copied before table is moved away, and index_
// and loaded_ read the finished table_, not the parameter.
AssetBundle::AssetBundle(ParsedBundle table, Bytes bytes)
    : name_(table.name),
      bytes_(std::move(bytes)),
      table_(std::move(table)),
      index_(fullNames(table_)),
      loaded_(table_.entries.size()) {
    loadedNames().insert(name_);
}

AssetBundle::~AssetBundle() {
    unload(false);
}

std::optional<std::size_t> AssetBundle::findEntry(std::string_view assetName,
                                                  AssetType type) const {
    if (unloaded_)
        return std::nullopt;
    // The type test runs inside the search, so an entry of the wrong type does not hide a later
    // one that shares its short name.
    return index_.find(assetName, [&](std::size_t i) {
        return type == AssetType::Any || table_.entries[i].type == type;
    });
}

bool AssetBundle::contains(std::string_view assetName) const {
    return findEntry(assetName, AssetType::Any).has_value();
}

Handle<Asset> AssetBundle::loadAsset(std::string_view assetName, AssetType type) {
    const auto index = findEntry(assetName, type);
    return index ? loadEntry(*index) : Handle<Asset>();
}

// Needs an index below the entry count. A failed build leaves the slot empty, so the next request
// tries, and logs, again.
Handle<Asset> AssetBundle::loadEntry(std::size_t index) {
    if (loaded_[index])
        return loaded_[index];
    const BundleEntry& entry = table_.entries[index];
    // Entry offsets count from dataStart: with dataStart 64, offset 10 and size 5, bytes 74 to 78
    // are copied. The asset gets its own copy because unload() releases bytes_.
    const auto begin =
        bytes_.begin() + static_cast<std::ptrdiff_t>(table_.dataStart + entry.offset);
    Bytes data(begin, begin + static_cast<std::ptrdiff_t>(entry.size));
    std::string error;
    auto asset = makeAsset(entry.type, entry.name, std::move(data), &error);
    if (!asset) {
        logError("cannot load asset '" + logValue(entry.name) + "' from bundle '" +
                 logValue(name_) + "': " + logValue(error));
        return {};
    }
    // The slot holds a weak handle, so once the asset is destroyed it tests false and the next
    // load builds a new object.
    loaded_[index] = AssetStore::shared().adopt(std::move(asset));
    return loaded_[index];
}

std::unique_ptr<AssetLoadRequest> AssetBundle::loadAssetAsync(std::string assetName,
                                                              AssetType type) {
    return std::make_unique<AssetLoadRequest>(Handle<AssetBundle>(this), std::move(assetName),
                                              type);
}

Handle<BundleManifest> AssetBundle::loadManifest() {
    auto index = findEntry(kManifestAssetName, AssetType::Manifest);
    // Falls back to the first entry of manifest type when none has the expected name; a set index
    // ends the loop at once.
    for (std::size_t i = 0; !index && i < table_.entries.size(); ++i) {
        if (table_.entries[i].type == AssetType::Manifest)
            index = i;
    }
    return index ? loadEntry(*index).as<BundleManifest>() : Handle<BundleManifest>();
}

std::vector<std::string> AssetBundle::namesWhere(bool scenes) const {
    std::vector<std::string> names;
    for (const auto& entry : table_.entries) {
        if ((entry.type == AssetType::Scene) == scenes)
            names.push_back(entry.name);
    }
    return names;
}

std::vector<std::string> AssetBundle::assetNames() const {
    return namesWhere(false);
}
std::vector<std::string> AssetBundle::sceneNames() const {
    return namesWhere(true);
}

void AssetBundle::unload(bool unloadAllLoadedObjects) {
    // A repeated call must stop here: the destructor calls unload() again, and by then another
    // bundle may have registered the same name, which the erase below would remove.
    if (unloaded_)
        return;
    unloaded_ = true;
    if (unloadAllLoadedObjects) {
        for (const auto& asset : loaded_)
            AssetStore::shared().destroy(asset);
    }
    loaded_.clear();
    table_ = {};
    index_ = {};
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    Bytes().swap(bytes_);
    loadedNames().erase(name_);
    unregister();
}

BundleCreateRequest::BundleCreateRequest(Source source) : source_(std::move(source)) {
    AsyncPump::shared().add(this);
}

bool BundleCreateRequest::poll() {
    if (done_)
        return true;
    if (auto* path = std::get_if<std::string>(&source_)) {
        // The name clash is tested at poll time, so of two pending requests for one bundle, the
        // second polled fails while the first one's bundle is still loaded.
        result_ = AssetBundle::loadFromFile(*path);
    } else {
        result_ = AssetBundle::loadFromMemory(std::move(std::get<Bytes>(source_)));
    }
    source_ = std::string();
    done_ = true;
    return true;
}

AssetLoadRequest::AssetLoadRequest(Handle<AssetBundle> bundle, std::string assetName,
                                   AssetType type)
    : bundle_(bundle), assetName_(std::move(assetName)), type_(type) {
    AsyncPump::shared().add(this);
}

bool AssetLoadRequest::poll() {
    if (done_)
        return true;
    // The request holds the bundle weakly; if it was unloaded before this poll, the request still
    // completes, with no asset.
    if (AssetBundle* bundle = bundle_.get())
        asset_ = bundle->loadAsset(assetName_, type_);
    done_ = true;
    return true;
}

}  // namespace keel::platform
