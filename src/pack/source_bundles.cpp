#include "pack/source_bundles.h"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>

#include "pack/asset_description.h"
#include "pack/pack_result.h"
#include "pack/source_files.h"
#include "platform/bundle/asset_names.h"
#include "platform/json/json.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;
using platform::Json;

// One entry of content.json's "assets".
struct AssetEntry {
    std::optional<AssetType> type;
    std::optional<std::string> name;
    Json fields;  // the whole entry, for the description
};

// A parsed content.json.
struct BundleDescription {
    std::vector<std::string> dependencies;
    std::map<std::string, AssetEntry> assets;  // by path below the root
};

std::vector<std::string> readDependencies(const Json& list, const std::string& where) {
    if (!list.is_array())
        throw PackFailure(where + ": \"dependencies\" must be a list of bundle names");
    std::vector<std::string> names;
    for (const Json& item : list) {
        if (!item.is_string())
            throw PackFailure(where + ": \"dependencies\" must be a list of bundle names");
        std::string name = platform::lowerAscii(item.get<std::string>());
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

AssetEntry readAssetEntry(const std::string& path, const Json& item, const std::string& where) {
    const std::string at = where + ": asset '" + path + "'";
    if (!item.is_object())
        throw PackFailure(at + ": the entry must be a JSON object");
    requireSafeName("asset path", path);
    AssetEntry entry{std::nullopt, std::nullopt, item};
    if (const auto type = item.find("type"); type != item.end()) {
        entry.type = type->is_string() ? assetTypeNamed(type->get<std::string>()) : std::nullopt;
        if (!entry.type)
            throw PackFailure(at + ": unknown asset type " + type->dump());
    }
    if (const auto name = item.find("name"); name != item.end()) {
        if (!name->is_string())
            throw PackFailure(at + ": \"name\" must be a text");
        requireSafeName("asset name", name->get_ref<const std::string&>());
        entry.name = name->get<std::string>();
    }
    return entry;
}

BundleDescription readDescription(const fs::path& file, const std::string& where) {
    const Bytes bytes = readSourceFile(file);
    const Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded())
        throw PackFailure(where + ": not valid JSON");
    if (!doc.is_object())
        throw PackFailure(where + ": not a JSON object");
    BundleDescription description;
    for (const auto& [key, value] : doc.items()) {
        if (key == "dependencies") {
            description.dependencies = readDependencies(value, where);
        } else if (key == "assets") {
            if (!value.is_object())
                throw PackFailure(where + ": \"assets\" must be an object");
            for (const auto& [path, item] : value.items())
                description.assets.emplace(path, readAssetEntry(path, item, where));
        } else {
            throw PackFailure(where + ": unknown member \"" + key + "\"");
        }
    }
    return description;
}

// Builds one bundle from its root folder and its files (paths below the root).
class BundleReader {
public:
    BundleReader(const fs::path& bundlesFolder, const std::string& root)
        : folder_(bundlesFolder / root), where_("bundles/" + root + "/") {
        bundle_.name = platform::lowerAscii(root);
        requireSafeName("bundle", bundle_.name);
        if (isReservedBundleName(bundle_.name)) {
            throw PackFailure("bundle '" + bundle_.name +
                              "' has a name that the packaged folder keeps for itself");
        }
    }

    BundleSpec read(const std::vector<std::string>& files) {
        const std::string descriptionPath = where_ + std::string(kBundleDescriptionFile);
        BundleDescription description =
            readDescription(folder_ / kBundleDescriptionFile, descriptionPath);
        bundle_.dependencies = std::move(description.dependencies);
        for (const std::string& path : files) {
            const auto entry = description.assets.find(path);
            addAsset(path, entry == description.assets.end() ? nullptr : &entry->second);
            if (entry != description.assets.end())
                description.assets.erase(entry);
        }
        for (const auto& [path, entry] : description.assets) {
            if (!entry.type || !isDescribedType(*entry.type)) {
                throw PackFailure(descriptionPath + ": asset '" + path +
                                  "' has no file (only a described type needs none)");
            }
            addAsset(path, &entry);
        }
        return std::move(bundle_);
    }

private:
    void addAsset(const std::string& path, const AssetEntry* entry) {
        const std::string where = where_ + path;
        requireSafeName("asset path", path);
        const std::optional<AssetType> type =
            entry && entry->type ? entry->type : assetTypeOfFile(path);
        if (!type) {
            throw PackFailure(where + ": no asset type for this file; give one in " +
                              std::string(kBundleDescriptionFile));
        }
        AssetSpec asset;
        asset.type = *type;
        asset.name = entry && entry->name ? *entry->name : "assets/" + bundle_.name + "/" + path;
        if (isDescribedType(*type)) {
            asset.data =
                describeAsset(*type, entry ? entry->fields : Json::object(), asset.name, where);
        } else {
            if (entry)
                describeAsset(*type, entry->fields, asset.name, where);  // no fields allowed
            asset.data = readSourceFile(folder_ / path);
            checkAssetFile(*type, asset.data, where);
        }
        bundle_.assets.push_back(std::move(asset));
    }

    fs::path folder_;
    std::string where_;
    BundleSpec bundle_;
};

// The folder of a content.json path, "" for one right in bundles/.
std::string rootOf(const std::string& descriptionFile) {
    const auto slash = descriptionFile.rfind('/');
    return slash == std::string::npos ? std::string() : descriptionFile.substr(0, slash);
}

bool isBelow(const std::string& path, const std::string& root) {
    return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

std::vector<std::string> findRoots(const std::vector<std::string>& files) {
    std::vector<std::string> roots;
    for (const std::string& file : files) {
        if (fs::path(file).filename() != kBundleDescriptionFile)
            continue;
        const std::string root = rootOf(file);
        if (root.empty()) {
            throw PackFailure("bundles/" + std::string(kBundleDescriptionFile) +
                              ": a bundle needs a folder of its own below bundles/");
        }
        for (const std::string& outer : roots) {
            if (isBelow(root, outer) || isBelow(outer, root)) {
                const bool rootInside = isBelow(root, outer);
                throw PackFailure("bundle folder bundles/" + (rootInside ? root : outer) +
                                  " lies inside bundle folder bundles/" +
                                  (rootInside ? outer : root));
            }
        }
        roots.push_back(root);
    }
    return roots;
}

}  // namespace

std::vector<BundleSpec> readSourceBundles(const fs::path& bundlesFolder) {
    std::error_code ec;
    if (!fs::is_directory(bundlesFolder, ec))
        return {};
    const std::vector<std::string> files = listFiles(bundlesFolder);
    const std::vector<std::string> roots = findRoots(files);

    std::map<std::string, std::vector<std::string>> filesByRoot;
    for (const std::string& root : roots)
        filesByRoot[root];
    for (const std::string& file : files) {
        const auto root = std::find_if(roots.begin(), roots.end(),
                                       [&](const std::string& r) { return isBelow(file, r); });
        if (root == roots.end()) {
            throw PackFailure("bundles/" + file + " lies in no bundle folder (a folder holding " +
                              std::string(kBundleDescriptionFile) + ")");
        }
        const std::string path = file.substr(root->size() + 1);
        if (path != kBundleDescriptionFile)
            filesByRoot[*root].push_back(path);
    }

    std::vector<BundleSpec> bundles;
    for (const auto& [root, rootFiles] : filesByRoot)
        bundles.push_back(BundleReader(bundlesFolder, root).read(rootFiles));
    std::sort(bundles.begin(), bundles.end(),
              [](const BundleSpec& a, const BundleSpec& b) { return a.name < b.name; });
    return bundles;
}

}  // namespace keel::pack
