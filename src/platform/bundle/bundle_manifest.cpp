/*
 * Reads a bundle manifest from JSON and builds one from direct dependencies. Building expands
 * these into full lists, so reading does no graph work and lookups return the stored list as it
 * stands. Reading fills two views of the same data, the names in document order and a map for
 * lookup, and gives up at the first bad item. It does not check that a dependency is itself
 * listed; the building side does, by throwing.
 */
#include "platform/bundle/bundle_manifest.h"

#include <algorithm>
#include <stdexcept>

#include "platform/bundle/bundle_format.h"
#include "platform/json/json.h"
#include "platform/json/json_limits.h"

namespace keel::platform {
namespace {

using EntryMap = std::unordered_map<std::string, std::size_t>;

void setError(std::string* target, std::string text) {
    if (target)
        *target = std::move(text);
}

// Every bundle reachable from `start`'s direct dependencies, as indices.
std::vector<std::size_t> reachable(const std::vector<ManifestEntry>& bundles, const EntryMap& index,
                                   std::size_t start) {
    // Depth-first walk with an explicit stack. A bundle is marked when it is pushed, not when it
    // is popped, so one reached by two paths is recorded once; start is marked up front, so a
    // cycle back to it neither loops nor lists it. If a (0) needs c (2), c needs b (1) and b needs
    // a, found becomes 2, 1 and is sorted to 1, 2.
    std::vector<bool> seen(bundles.size(), false);
    seen[start] = true;
    std::vector<std::size_t> pending{start};
    std::vector<std::size_t> found;
    while (!pending.empty()) {
        const std::size_t current = pending.back();
        pending.pop_back();
        for (const auto& dependency : bundles[current].dependencies) {
            const auto it = index.find(dependency);
            if (it == index.end()) {
                throw std::invalid_argument("bundle '" + bundles[current].name +
                                            "' depends on unlisted bundle '" + dependency + "'");
            }
            if (seen[it->second])
                continue;
            seen[it->second] = true;
            found.push_back(it->second);
            pending.push_back(it->second);
        }
    }
    std::sort(found.begin(), found.end());  // the manifest's order
    return found;
}

}  // namespace

BundleManifest::BundleManifest(
    std::string path, Bytes bytes, std::vector<std::string> names,
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries)
    : Asset(kType, std::move(path), std::move(bytes)),
      names_(std::move(names)),
      entries_(std::move(entries)) {}

std::unique_ptr<BundleManifest> BundleManifest::create(std::string path, Bytes bytes,
                                                       std::string* error) {
    // A view into bytes, so bytes may be moved into the manifest only after the parsing is over.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Text that does not parse becomes a null document, which then fails the object test below.
    const Json doc = parseJsonBounded(text).value_or(Json());
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array()) {
        setError(error, "manifest: not a JSON object with a \"bundles\" list");
        return nullptr;
    }
    std::vector<std::string> names;
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries;
    for (const Json& item : doc["bundles"]) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            item["name"].get_ref<const std::string&>().empty()) {
            setError(error, "manifest: a bundle without a name");
            return nullptr;
        }
        const std::string& name = item["name"].get_ref<const std::string&>();
        // Stays empty for a missing hash, one that is not a string and one that does not parse;
        // all three end in the same error.
        std::optional<Hash128> hash;
        if (item.contains("hash") && item["hash"].is_string()) {
            hash = Hash128::parse(item["hash"].get_ref<const std::string&>());
        }
        if (!hash) {
            setError(error, "manifest: bundle '" + name + "' has no hash of 32 hex digits");
            return nullptr;
        }
        Entry entry{*hash, {}};
        if (item.contains("dependencies")) {
            const Json& list = item["dependencies"];
            if (!list.is_array() || !std::all_of(list.begin(), list.end(),
                                                 [](const Json& d) { return d.is_string(); })) {
                setError(error, "manifest: bundle '" + name + "' has a bad dependency list");
                return nullptr;
            }
            for (const Json& d : list)
                entry.dependencies.push_back(d.get<std::string>());
        }
        // Names are compared exactly, so "core" and "Core" are two bundles, unlike asset names
        // inside a bundle, which ignore ASCII case.
        if (!entries.emplace(name, std::move(entry)).second) {
            setError(error, "manifest: bundle '" + name + "' is listed twice");
            return nullptr;
        }
        names.push_back(name);
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<BundleManifest>(new BundleManifest(
        std::move(path), std::move(bytes), std::move(names), std::move(entries)));
}

const BundleManifest::Entry* BundleManifest::find(std::string_view bundle) const {
    const auto it = entries_.find(bundle);
    return it == entries_.end() ? nullptr : &it->second;
}

const std::vector<std::string>& BundleManifest::allDependencies(std::string_view bundle) const {
    // The result is a reference, so unlisted bundles share one static empty list. A caller that
    // must tell them from a listed bundle without dependencies asks contains.
    static const std::vector<std::string> kNone;
    const Entry* entry = find(bundle);
    return entry ? entry->dependencies : kNone;
}

Hash128 BundleManifest::hash(std::string_view bundle) const {
    const Entry* entry = find(bundle);
    return entry ? entry->hash : Hash128{};
}

Bytes buildManifestJson(const std::vector<ManifestEntry>& bundles) {
    // The index is completed before any dependency list is worked out, since a dependency may name
    // a bundle that comes later in the list.
    EntryMap index;
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        if (bundles[i].name.empty())
            throw std::invalid_argument("manifest: empty bundle name");
        if (!index.emplace(bundles[i].name, i).second) {
            throw std::invalid_argument("manifest: bundle '" + bundles[i].name + "' listed twice");
        }
    }
    OrderedJson list = OrderedJson::array();
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        // Starts as an array so that a bundle without dependencies gets []; a default value would
        // be written as null, which create rejects.
        OrderedJson dependencies = OrderedJson::array();
        for (std::size_t d : reachable(bundles, index, i))
            dependencies.push_back(bundles[d].name);
        OrderedJson item;
        item["name"] = bundles[i].name;
        item["hash"] = bundles[i].hash.toString();
        item["dependencies"] = std::move(dependencies);
        list.push_back(std::move(item));
    }
    OrderedJson doc;
    doc["bundles"] = std::move(list);
    const std::string text = doc.dump();
    return Bytes(text.begin(), text.end());
}

Bytes buildManifestBundle(std::string bundleName, const std::vector<ManifestEntry>& bundles) {
    BundleWriter writer(std::move(bundleName));
    writer.add(std::string(kManifestAssetName), AssetType::Manifest, buildManifestJson(bundles));
    return writer.build();
}

}  // namespace keel::platform
