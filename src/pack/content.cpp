/*
 * Reads a source tree into a Content and writes that Content out as a folder. readContent gathers
 * the bundles, checks their names against each other, then adds the configuration, build scenes
 * and videos. writeContent writes the bundles first, because the manifest and the version table
 * are made from the hashes that this gives. Both the bundles' order and the envelope filler are
 * fixed by the content, which keeps the output repeatable.
 */
#include "pack/content.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <thread>

#include "pack/build_scenes.h"
#include "pack/default_content.h"
#include "pack/pack_result.h"
#include "pack/packaged_layout.h"
#include "pack/script_check.h"
#include "pack/source_bundles.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/log/log_value.h"
#include "storage/ab_version.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEnvelopeHeader = 8;  // P (2), key (2), L (4)
constexpr std::string_view kScriptFolder = "lua";
constexpr std::size_t kMaxWriterThreads = 4;

// Null stands for no component check. The pointer leads into options, which must stay alive while
// it is used.
const ComponentCatalog* componentsOf(const ContentOptions& options) {
    return options.components ? &*options.components : nullptr;
}

// Every bundle of the source, the script bundle and the start-scene bundle
// included, sorted by name.
std::vector<BundleSpec> collectBundles(const SourceTree& tree, const ContentOptions& options) {
    std::vector<BundleSpec> bundles = readSourceBundles(tree, componentsOf(options));
    // Searches the vector as it is at the time of the call. Each push_back may invalidate an
    // iterator it returned, so results are used at once and not kept.
    const auto named = [&bundles](std::string_view name) {
        return std::find_if(bundles.begin(), bundles.end(),
                            [name](const BundleSpec& b) { return b.name == name; });
    };
    // Has to run before the script bundle is added below, or it would find that bundle and always
    // fail.
    if (const auto core = named(ResMgr::lua_ab); core != bundles.end()) {
        throw PackFailure(platform::logValue(core->origin) +
                          ": the bundle name is taken by the script bundle (the lua folder)");
    }
    const std::vector<SourceFile> scripts = tree.listFiles(kScriptFolder);
    // Covers the scripts of the source only; the prelude scripts are not passed in.
    checkScriptsCompile(scripts);
    bundles.push_back(scriptBundle(scripts, options.preludeScripts, options.scriptKey));
    if (named(kStartSceneBundle) == bundles.end())
        bundles.push_back(defaultStartSceneBundle());
    std::sort(bundles.begin(), bundles.end(),
              [](const BundleSpec& a, const BundleSpec& b) { return a.name < b.name; });
    return bundles;
}

// Two bundle folders with one lower-cased name, a bundle whose file would have
// to be the folder of another ("ui" and "ui/icons"), or an unknown dependency.
void checkBundleNames(const std::vector<BundleSpec>& bundles) {
    // Holds pointers into bundles, which must not change while the map is in use.
    std::map<std::string, const BundleSpec*> byName;
    for (const BundleSpec& bundle : bundles) {
        const auto [it, added] = byName.emplace(bundle.name, &bundle);
        if (!added) {
            throw PackFailure(platform::logValue(bundle.origin) +
                              ": two bundle folders give the bundle name " +
                              quotedName(bundle.name) + " (the other is " +
                              platform::logValue(it->second->origin) + ")");
        }
    }
    for (const auto& [name, bundle] : byName) {
        // Tries the part before each slash: "ui/icons/big" looks up "ui" and then "ui/icons". Each
        // bundle is a file under its own name, and a path cannot be both a file and a folder.
        for (auto slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            const auto upper = byName.find(name.substr(0, slash));
            if (upper == byName.end())
                continue;
            // A bundle made by the pipeline has no origin, so the message then points at the
            // bundle above it.
            const std::string& origin =
                bundle->origin.empty() ? upper->second->origin : bundle->origin;
            throw PackFailure(platform::logValue(origin) + ": bundle " + quotedName(name) +
                              " cannot lie below bundle " + quotedName(upper->first) +
                              ", whose file has that name");
        }
    }
    // Runs after the map is complete, so a bundle may depend on one that sorts after it.
    for (const BundleSpec& bundle : bundles) {
        for (const std::string& dependency : bundle.dependencies) {
            if (!byName.contains(dependency)) {
                throw PackFailure(platform::logValue(bundle.origin) + ": bundle " +
                                  quotedName(bundle.name) + " depends on unknown bundle " +
                                  quotedName(dependency));
            }
        }
    }
}

std::string versionTableOf(const std::vector<platform::ManifestEntry>& bundles) {
    ABVersion table;
    for (const platform::ManifestEntry& bundle : bundles) {
        table.gds.push_back(
            std::make_shared<ABVersionData>(ABVersionData{bundle.name, bundle.hash.toString()}));
    }
    return table.toJson();
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Writes every bundle, a few at a time: hashing and copying keep one core
// busy per bundle, and bundles share nothing but the output folder. Returns
// their hashes in the bundles' order; the first failure (in that order) is
// thrown once all workers have stopped.
std::vector<platform::Hash128> writeBundles(const std::vector<BundleSpec>& bundles,
                                            OutputFolder& out) {
    // Both vectors get their full size up front, so each worker writes to slots of its own and no
    // lock is needed.
    std::vector<platform::Hash128> hashes(bundles.size());
    std::vector<std::exception_ptr> failures(bundles.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        // next++ hands each index to one worker. Once a bundle has failed no new one is started,
        // but those under way run to their end.
        for (std::size_t i = next++; i < bundles.size() && !failed; i = next++) {
            try {
                // Runs on several threads at once, so OutputFolder::write must allow concurrent
                // calls for different names.
                out.write(bundles[i].name,
                          [&](ByteSink& sink) { hashes[i] = writeBundle(bundles[i], sink); });
            } catch (...) {
                // An exception leaving a helper thread would end the process, so it is stored and
                // thrown again later on the calling thread.
                failures[i] = std::current_exception();
                failed = true;
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1 here; 16 cores
    // become 4.
    const std::size_t threads =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxWriterThreads);
    {
        // The calling thread works too, so helpers start from 1: four threads and two bundles give
        // one helper. The end of this block joins the helpers, which must happen before failures
        // and hashes are read.
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < std::min(threads, bundles.size()); ++t)
            helpers.emplace_back(work);
        work();
    }
    // Goes by bundle order, not by time: if bundle 3 fails first and bundle 1, still under way,
    // fails after it, the failure of bundle 1 is thrown.
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    return hashes;
}

}  // namespace

Content readContent(const fs::path& source, const ContentOptions& options) {
    const SourceTree tree(source);
    Content content;
    content.bundles = collectBundles(tree, options);
    // Needs the complete set, with the script and start-scene bundles in it, since other bundles
    // may depend on those or clash with them.
    checkBundleNames(content.bundles);
    content.gameConfig = tree.file(kGameConfigFile);
    content.buildScenes = buildScenesDocument(tree.root() / "scenes", componentsOf(options));
    content.videos = readBuiltinVideos(tree);
    return content;
}

void writeContent(const Content& content, FolderLayout layout, OutputFolder& out) {
    const std::vector<platform::Hash128> hashes = writeBundles(content.bundles, out);
    std::vector<platform::ManifestEntry> written;
    for (std::size_t i = 0; i < content.bundles.size(); ++i) {
        const BundleSpec& bundle = content.bundles[i];
        // hashes[i] belongs to bundles[i], so the two must be walked with the same index.
        written.push_back({bundle.name, hashes[i], bundle.dependencies});
    }
    const Bytes manifest = platform::buildManifestBundle(std::string(kManifestBundleName), written);
    // A published folder is finished here; everything below goes into the packaged one only.
    if (layout == FolderLayout::Published) {
        out.write(kManifestBundleName, manifest);
        return;
    }
    // Made from the same entries as the manifest, so the two agree on every name and hash.
    out.write(ResMgr::verFile, stableEnvelope(bytesOf(versionTableOf(written))));
    out.write(kPackagedManifestFile, stableEnvelope(manifest));
    const std::string builtin = std::string(kBuiltinFolder) + "/";
    if (content.gameConfig)
        out.write(builtin + std::string(kGameConfigFile), readSourceFile(*content.gameConfig));
    out.write(builtin + std::string(kBuildScenesFile), bytesOf(content.buildScenes));
    for (const BuiltinVideo& video : content.videos)
        out.write(video.packagedPath(), video.description);
}

Bytes stableEnvelope(std::span<const std::uint8_t> payload) {
    Bytes envelope = ResMgr::encodeByte(payload, -1);
    const platform::Hash128::Digest filler = platform::contentHash(payload).bytes();
    // Everything from here on is filler: a payload of 100 bytes fills 8 to 107, and the trailer
    // starts at 108. The header and payload bytes are left as encoded.
    const std::size_t trailerStart = kEnvelopeHeader + payload.size();
    // The digest's bytes repeat as often as needed, so with 16 of them the trailer's bytes 0 and
    // 16 are equal. With no trailer the loop does nothing.
    for (std::size_t i = trailerStart; i < envelope.size(); ++i)
        envelope[i] = filler[(i - trailerStart) % filler.size()];
    return envelope;
}

}  // namespace keel::pack
