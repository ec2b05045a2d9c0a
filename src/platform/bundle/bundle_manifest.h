#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/bundle/asset.h"
#include "platform/bundle/hash128.h"

namespace keel::platform {

// The bundle manifest: every bundle's name in order, each bundle's full
// dependency list (direct and indirect, in the manifest's order) and the
// hash of its content. It is an asset, stored under kManifestAssetName in the
// manifest bundle. Its data is JSON:
//
//   {"bundles": [{"name": "core", "hash": "<32 hex digits>",
//                 "dependencies": ["base", "shared/ui"]}, ...]}
//
// names are unique and not empty; "dependencies" is optional.
class BundleManifest final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Manifest;

    // nullptr with a reason when the data is no manifest.
    static std::unique_ptr<BundleManifest> create(std::string path, Bytes bytes,
                                                  std::string* error);

    const std::vector<std::string>& bundleNames() const { return names_; }
    bool contains(std::string_view bundle) const { return find(bundle) != nullptr; }
    // Empty for a bundle the manifest does not list.
    const std::vector<std::string>& allDependencies(std::string_view bundle) const;
    // All zeros for a bundle the manifest does not list.
    Hash128 hash(std::string_view bundle) const;

private:
    struct Entry {
        Hash128 hash;
        std::vector<std::string> dependencies;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    BundleManifest(std::string path, Bytes bytes, std::vector<std::string> names,
                   std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries);
    const Entry* find(std::string_view bundle) const;

    std::vector<std::string> names_;
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries_;
};

inline constexpr std::string_view kManifestAssetName = "manifest";

// One bundle as the pipeline describes it: its direct dependencies only.
struct ManifestEntry {
    std::string name;
    Hash128 hash;
    std::vector<std::string> dependencies;
};

// The manifest's JSON for these bundles, in the given order, with each
// bundle's full dependency list worked out (a cycle stops at the bundles seen;
// a bundle never lists itself). Deterministic. Throws std::invalid_argument
// for an empty or repeated name or a dependency on a bundle not listed.
Bytes buildManifestJson(const std::vector<ManifestEntry>& bundles);

// A whole manifest bundle named bundleName holding that manifest.
Bytes buildManifestBundle(std::string bundleName, const std::vector<ManifestEntry>& bundles);

}  // namespace keel::platform
