#include "pack/content.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "pack/build_scenes.h"
#include "pack/default_content.h"
#include "pack/pack_result.h"
#include "pack/packaged_layout.h"
#include "pack/source_bundles.h"
#include "pack/source_files.h"
#include "platform/bundle/bundle_manifest.h"
#include "storage/ab_version.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEnvelopeHeader = 8;  // P (2), key (2), L (4)

// Every bundle of the source, the script bundle and the start-scene bundle
// included, sorted by name and checked against each other.
std::vector<BundleSpec> collectBundles(const fs::path& source, const ContentOptions& options) {
    std::vector<BundleSpec> bundles = readSourceBundles(source / "bundles");
    const auto named = [&bundles](std::string_view name) {
        return std::find_if(bundles.begin(), bundles.end(),
                            [name](const BundleSpec& b) { return b.name == name; });
    };
    if (named(ResMgr::lua_ab) != bundles.end()) {
        throw PackFailure("bundles/" + std::string(ResMgr::lua_ab) +
                          ": the bundle name is taken by the script bundle (the lua folder)");
    }
    bundles.push_back(
        scriptBundle(readScriptFolder(source / "lua"), options.preludeScripts, options.scriptKey));
    if (named(kStartSceneBundle) == bundles.end())
        bundles.push_back(defaultStartSceneBundle());
    std::sort(bundles.begin(), bundles.end(),
              [](const BundleSpec& a, const BundleSpec& b) { return a.name < b.name; });
    return bundles;
}

// Two bundle folders with one lower-cased name, a bundle whose file would have
// to be the folder of another ("ui" and "ui/icons"), or an unknown dependency.
void checkBundleNames(const std::vector<BundleSpec>& bundles) {
    std::set<std::string> names;
    for (const BundleSpec& bundle : bundles) {
        if (!names.insert(bundle.name).second)
            throw PackFailure("two bundle folders give the bundle name '" + bundle.name + "'");
    }
    for (const std::string& name : names) {
        for (auto slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            if (names.contains(name.substr(0, slash))) {
                throw PackFailure("bundle '" + name + "' cannot lie below bundle '" +
                                  name.substr(0, slash) + "', whose file has that name");
            }
        }
    }
    for (const BundleSpec& bundle : bundles) {
        for (const std::string& dependency : bundle.dependencies) {
            if (!names.contains(dependency)) {
                throw PackFailure("bundle '" + bundle.name + "' depends on unknown bundle '" +
                                  dependency + "'");
            }
        }
    }
}

std::string versionTableOf(const std::vector<PackagedBundle>& bundles) {
    ABVersion table;
    for (const PackagedBundle& bundle : bundles) {
        table.gds.push_back(
            std::make_shared<ABVersionData>(ABVersionData{bundle.name, bundle.hash.toString()}));
    }
    return table.toJson();
}

Bytes manifestBundleOf(const std::vector<PackagedBundle>& bundles) {
    std::vector<platform::ManifestEntry> entries;
    for (const PackagedBundle& bundle : bundles)
        entries.push_back({bundle.name, bundle.hash, bundle.dependencies});
    return platform::buildManifestBundle(std::string(kManifestBundleName), entries);
}

std::optional<Bytes> readGameConfig(const fs::path& source) {
    const fs::path file = source / kGameConfigFile;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return std::nullopt;
    return readSourceFile(file);
}

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace

Content readContent(const fs::path& source, const ContentOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(source, ec))
        throw PackFailure("source folder " + source.string() + " does not exist");
    const std::vector<BundleSpec> definitions = collectBundles(source, options);
    checkBundleNames(definitions);

    Content content;
    for (const BundleSpec& definition : definitions) {
        Bytes bytes = writeBundle(definition);
        const platform::Hash128 hash = platform::contentHash(bytes);
        content.bundles.push_back(
            {definition.name, std::move(bytes), hash, definition.dependencies});
    }
    content.manifestBundle = manifestBundleOf(content.bundles);
    content.versionTable = versionTableOf(content.bundles);
    content.gameConfig = readGameConfig(source);
    content.buildScenes = buildScenesDocument(source / "scenes");
    return content;
}

FolderFiles packagedFiles(const Content& content) {
    FolderFiles files;
    for (const PackagedBundle& bundle : content.bundles)
        files.emplace(bundle.name, bundle.bytes);
    files.emplace(std::string(ResMgr::verFile), stableEnvelope(bytesOf(content.versionTable)));
    files.emplace(std::string(kPackagedManifestFile), stableEnvelope(content.manifestBundle));
    const std::string builtin = std::string(kBuiltinFolder) + "/";
    if (content.gameConfig)
        files.emplace(builtin + std::string(kGameConfigFile), *content.gameConfig);
    files.emplace(builtin + std::string(kBuildScenesFile), bytesOf(content.buildScenes));
    return files;
}

FolderFiles publishedFiles(const Content& content) {
    FolderFiles files;
    for (const PackagedBundle& bundle : content.bundles)
        files.emplace(bundle.name, bundle.bytes);
    files.emplace(std::string(kManifestBundleName), content.manifestBundle);
    return files;
}

Bytes stableEnvelope(std::span<const std::uint8_t> payload) {
    Bytes envelope = ResMgr::encodeByte(payload, -1);
    const platform::Hash128::Digest filler = platform::contentHash(payload).bytes();
    const std::size_t trailerStart = kEnvelopeHeader + payload.size();
    for (std::size_t i = trailerStart; i < envelope.size(); ++i)
        envelope[i] = filler[(i - trailerStart) % filler.size()];
    return envelope;
}

}  // namespace keel::pack
