/*
 * Turns the bundles folder of a source tree into bundle specs. readSourceBundles lists the files,
 * lets findRoots pick the folders that hold a description file, and hands each remaining file to
 * the root above it. A BundleReader per root then parses the description, matches its entries with
 * the files and builds one asset for each file and each entry without a file. All problems are
 * thrown as PackFailure, so a caller gets either the complete sorted list or nothing.
 */
#include "pack/source_bundles.h"

#include <algorithm>
#include <map>
#include <optional>

#include "pack/asset_description.h"
#include "pack/pack_result.h"
#include "pack/source_files.h"
#include "platform/bundle/asset_names.h"
#include "platform/json/json.h"
#include "platform/json/json_limits.h"
#include "platform/log/log_value.h"

namespace keel::pack {
namespace {

using platform::Json;

constexpr std::string_view kBundlesFolder = "bundles";
// Limit passed to logValue when a bad "type" is quoted, since that value may be a whole JSON array
// or object.
constexpr std::size_t kShownJsonLength = 60;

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

// Names are lower-cased before the duplicate test, and the first mention keeps its place: ["UI",
// "fx", "ui"] gives "ui", "fx".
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
    const std::string at = where + ": asset " + quotedName(path);
    if (!item.is_object())
        throw PackFailure(at + ": the entry must be a JSON object");
    requireSafeName(where, "asset path", path);
    AssetEntry entry{std::nullopt, std::nullopt, item};
    if (const auto type = item.find("type"); type != item.end()) {
        // A "type" that is no string and a string that names no type both end up empty here, so
        // one check refuses both. A missing "type" is no error; addAsset then goes by the file
        // name.
        entry.type = type->is_string() ? assetTypeNamed(type->get<std::string>()) : std::nullopt;
        if (!entry.type)
            throw PackFailure(at + ": unknown asset type " +
                              platform::logValue(type->dump(), kShownJsonLength));
    }
    if (const auto name = item.find("name"); name != item.end()) {
        if (!name->is_string())
            throw PackFailure(at + ": \"name\" must be a text");
        requireSafeName(at, "asset name", name->get_ref<const std::string&>());
        entry.name = name->get<std::string>();
    }
    return entry;
}

BundleDescription readDescription(const SourceFile& file) {
    const std::string& where = file.shown;
    const Bytes bytes = readSourceFile(file);
    std::string error;
    const std::optional<Json> doc = platform::parseJsonBounded(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error);
    if (!doc)
        throw PackFailure(platform::logValue(where) + ": " + error);
    if (!doc->is_object())
        throw PackFailure(platform::logValue(where) + ": not a JSON object");
    BundleDescription description;
    for (const auto& [key, value] : doc->items()) {
        if (key == "dependencies") {
            description.dependencies = readDependencies(value, platform::logValue(where));
        } else if (key == "assets") {
            if (!value.is_object())
                throw PackFailure(platform::logValue(where) + ": \"assets\" must be an object");
            for (const auto& [path, item] : value.items())
                description.assets.emplace(path,
                                           readAssetEntry(path, item, platform::logValue(where)));
        } else {
            // Refusing unknown members makes a misspelt "asset" fail instead of silently losing
            // its entries.
            throw PackFailure(platform::logValue(where) + ": unknown member \"" +
                              platform::logValue(key) + "\"");
        }
    }
    return description;
}

// Builds one bundle from its root folder (its path below bundles/) and its
// files.
class BundleReader {
public:
    // Folder "UI/Main" gives the bundle name "ui/main", while where_ and the origin keep the
    // folder's own spelling, so that messages show the path as it is on disk.
    BundleReader(const std::string& root, const ComponentCatalog* components)
        : where_(std::string(kBundlesFolder) + "/" + root + "/"), components_(components) {
        bundle_.name = platform::lowerAscii(root);
        bundle_.origin = where_ + std::string(kBundleDescriptionFile);
        requireSafeName(bundle_.origin, "bundle", bundle_.name);
        if (isReservedBundleName(bundle_.name)) {
            throw PackFailure(platform::logValue(bundle_.origin) + ": bundle " +
                              quotedName(bundle_.name) +
                              " has a name that the packaged folder keeps for itself");
        }
    }

    // files: the root's files but content.json, their paths below the root.
    BundleSpec read(const SourceFile& descriptionFile, const std::vector<SourceFile>& files) {
        // Serves for one call only, because the finished bundle is moved out at the end. Entries
        // are erased as their files turn up, so what is left in the description afterwards are the
        // entries without a file. Assets of files come first, then those of the leftover entries,
        // each group in path order.
        BundleDescription description = readDescription(descriptionFile);
        bundle_.dependencies = std::move(description.dependencies);
        for (const SourceFile& file : files) {
            const auto entry = description.assets.find(file.path);
            const bool described = entry != description.assets.end();
            addAsset(file.path, &file, described ? &entry->second : nullptr);
            // Erased only after addAsset, which was given a pointer into this entry.
            if (described)
                description.assets.erase(entry);
        }
        for (const auto& [path, entry] : description.assets) {
            // The type must be written in the entry itself here; the path's ending is not
            // consulted. This also guarantees that addAsset gets a null file only for a described
            // type.
            if (!entry.type || !isDescribedType(*entry.type)) {
                throw PackFailure(platform::logValue(bundle_.origin) + ": asset " +
                                  quotedName(path) +
                                  " has no file (only a described type needs none)");
            }
            addAsset(path, nullptr, &entry);
        }
        return std::move(bundle_);
    }

private:
    // Either pointer may be null, but not both: file is null for an entry without a file, and
    // entry is null for a file the description does not mention. The entry's type and name win
    // over those derived from the path.
    void addAsset(const std::string& path, const SourceFile* file, const AssetEntry* entry) {
        const std::string where = platform::logValue(where_ + path);
        requireSafeName(where, "asset path", path);
        const std::optional<AssetType> type =
            entry && entry->type ? entry->type : assetTypeOfFile(path);
        if (!type) {
            throw PackFailure(where + ": no asset type for this file; give one in " +
                              platform::logValue(bundle_.origin));
        }
        AssetSpec asset;
        asset.type = *type;
        // File "Icons/Ok.png" of bundle "ui/main" becomes "assets/ui/main/Icons/Ok.png": the
        // bundle part is lower-cased, the path below it is not.
        asset.name = entry && entry->name ? *entry->name : "assets/" + bundle_.name + "/" + path;
        requireUniqueName(asset.name, where);
        const std::string fieldsWhere =
            platform::logValue(bundle_.origin) + ": asset " + quotedName(path);
        // A described asset stores the generated description as its data. If it has a file, that
        // file is not attached to the asset.
        if (isDescribedType(*type)) {
            asset.data = describeAsset(*type, entry ? entry->fields : Json::object(), asset.name,
                                       fieldsWhere);
        } else {
            // Called for its checks alone; the result is dropped.
            if (entry)
                describeAsset(*type, entry->fields, asset.name, fieldsWhere);  // no fields allowed
            // The file can't be null here, since read() passes none only for described types.
            asset.file = *file;
            // The bytes read for the check are not kept. The asset still refers to its file.
            if (isCheckedType(*type))
                checkJsonAsset(*type, readSourceFile(*file), where, components_);
        }
        bundle_.assets.push_back(std::move(asset));
    }

    // Compares full names, so an entry's "name" can also clash with the default name of another
    // file. The names are kept per reader, that is, within one bundle.
    void requireUniqueName(const std::string& name, const std::string& where) {
        const auto [it, added] = names_.emplace(platform::lowerAscii(name), where);
        if (!added) {
            throw PackFailure(where + ": asset " + quotedName(name) +
                              " added twice (names are unique ignoring case; the other is " +
                              it->second + ")");
        }
    }

    // A document nested deeper than any reader of it takes is refused before
    // it is parsed.
    static void checkJsonAsset(AssetType type, const Bytes& bytes, const std::string& where,
                               const ComponentCatalog* components) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // A depth of exactly kMaxJsonDepth still passes.
        if (platform::jsonNestingDepth(text) > platform::kMaxJsonDepth) {
            throw PackFailure(where + ": nested deeper than " +
                              std::to_string(platform::kMaxJsonDepth) + " levels");
        }
        checkAssetFile(type, bytes, where, components);
    }

    // Types whose files must be JSON of a certain shape.
    static bool isCheckedType(AssetType type) {
        return type == AssetType::Scene || type == AssetType::Template ||
               type == AssetType::TextAnimationPreset;
    }

    std::string where_;  // "bundles/<root>/"
    const ComponentCatalog* components_;
    BundleSpec bundle_;
    std::map<std::string, std::string> names_;  // lower-cased asset name -> where it came from
};

// The folder of a content.json path, "" for one right in bundles/.
std::string rootOf(const std::string& descriptionFile) {
    // "ui/main/content.json" gives "ui/main".
    const auto slash = descriptionFile.rfind('/');
    return slash == std::string::npos ? std::string() : descriptionFile.substr(0, slash);
}

bool isBelow(const std::string& path, const std::string& root) {
    // The slash test keeps "ui2/a.png" from counting as below "ui". A root is not below itself.
    return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

std::string shownFolder(const std::string& root) {
    return platform::logValue(std::string(kBundlesFolder) + "/" + root);
}

// The roots, each with its content.json.
std::map<std::string, const SourceFile*> findRoots(const std::vector<SourceFile>& files) {
    std::map<std::string, const SourceFile*> roots;
    for (const SourceFile& file : files) {
        if (std::filesystem::path(file.path).filename() != kBundleDescriptionFile)
            continue;
        const std::string root = rootOf(file.path);
        if (root.empty()) {
            throw PackFailure(platform::logValue(file.shown) +
                              ": a bundle needs a folder of its own below bundles/");
        }
        for (const auto& [outer, description] : roots) {
            // Both directions are needed because files come sorted by path: "a/b/content.json" is
            // seen before "a/content.json", but "a/z/content.json" after it.
            if (isBelow(root, outer) || isBelow(outer, root)) {
                const bool rootInside = isBelow(root, outer);
                throw PackFailure("bundle folder " + shownFolder(rootInside ? root : outer) +
                                  " lies inside bundle folder " +
                                  shownFolder(rootInside ? outer : root));
            }
        }
        roots.emplace(root, &file);
    }
    return roots;
}

}  // namespace

std::vector<BundleSpec> readSourceBundles(const SourceTree& tree,
                                          const ComponentCatalog* components) {
    const std::vector<SourceFile> files = tree.listFiles(kBundlesFolder);
    const std::map<std::string, const SourceFile*> roots = findRoots(files);

    std::map<std::string, std::vector<SourceFile>> filesByRoot;
    for (const SourceFile& file : files) {
        // The root holding the file: the longest root that is a prefix of it.
        const auto after = roots.upper_bound(file.path);
        auto root = roots.end();
        for (auto it = roots.begin(); it != after; ++it) {
            if (isBelow(file.path, it->first))
                root = it;
        }
        if (root == roots.end()) {
            throw PackFailure(platform::logValue(file.shown) +
                              " lies in no bundle folder (a folder holding " +
                              std::string(kBundleDescriptionFile) + ")");
        }
        // The description file itself is no asset. Comparing addresses works because the roots
        // point into this same vector.
        if (root->second != &file) {
            SourceFile below = file;
            // Below root "ui/main", "ui/main/a.png" becomes "a.png"; the 1 skips the slash.
            below.path = file.path.substr(root->first.size() + 1);
            filesByRoot[root->first].push_back(std::move(below));
        }
    }

    std::vector<BundleSpec> bundles;
    for (const auto& [root, description] : roots)
        bundles.push_back(BundleReader(root, components).read(*description, filesByRoot[root]));
    // The roots are ordered by their original spelling, where "B" precedes "a"; the lower-cased
    // names need a sort of their own.
    std::sort(bundles.begin(), bundles.end(),
              [](const BundleSpec& a, const BundleSpec& b) { return a.name < b.name; });
    return bundles;
}

}  // namespace keel::pack
