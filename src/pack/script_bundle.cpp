#include "pack/script_bundle.h"

#include <algorithm>
#include <unordered_map>

#include "pack/pack_result.h"
#include "pack/source_files.h"
#include "platform/bundle/asset_names.h"

namespace keel::pack {
namespace {

constexpr std::string_view kLuaSuffix = ".lua";

// Adds scripts to the bundle, refusing a name already taken (ignoring case).
class ScriptCollector {
public:
    ScriptCollector(BundleSpec& bundle, const ResMgr::ScriptKey& key)
        : bundle_(bundle), key_(key) {}

    void add(const ScriptFile& script, std::string_view origin, bool mayScramble) {
        const std::string name = scriptName(script.path);
        requireSafeName("script", name);
        const auto [it, added] = origins_.emplace(platform::lowerAscii(name), origin);
        if (!added) {
            throw PackFailure("script '" + name + "' of " + std::string(origin) +
                              " clashes with a script of the same name in " + it->second);
        }
        AssetSpec asset{scriptAssetName(name), AssetType::Text, script.bytes};
        if (mayScramble && isScrambledScript(name))
            scrambleScript(asset.data, key_);
        bundle_.assets.push_back(std::move(asset));
    }

private:
    BundleSpec& bundle_;
    const ResMgr::ScriptKey& key_;
    std::unordered_map<std::string, std::string> origins_;  // lower-cased name -> origin
};

}  // namespace

std::string scriptName(std::string_view path) {
    if (path.ends_with(kLuaSuffix))
        path.remove_suffix(kLuaSuffix.size());
    return std::string(path);
}

std::string scriptAssetName(std::string_view name) {
    return "assets/" + std::string(ResMgr::lua_ab_path) + "/" + std::string(name) + ".bytes";
}

bool isScrambledScript(std::string_view name) {
    return std::any_of(kScrambledFolders.begin(), kScrambledFolders.end(),
                       [name](std::string_view folder) { return name.starts_with(folder); });
}

void scrambleScript(std::span<std::uint8_t> bytes, const ResMgr::ScriptKey& key) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= key[i % key.size()];
}

std::vector<ScriptFile> readScriptFolder(const std::filesystem::path& folder) {
    std::vector<ScriptFile> scripts;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return scripts;
    for (std::string& path : listFiles(folder)) {
        if (!path.ends_with(kLuaSuffix))
            continue;
        Bytes bytes = readSourceFile(folder / path);
        scripts.push_back({std::move(path), std::move(bytes)});
    }
    return scripts;
}

BundleSpec scriptBundle(const std::vector<ScriptFile>& gameScripts,
                        const std::vector<ScriptFile>& preludeScripts,
                        const ResMgr::ScriptKey& key) {
    BundleSpec bundle{std::string(ResMgr::lua_ab), {}, {}};
    ScriptCollector collector(bundle, key);
    for (const ScriptFile& script : preludeScripts)
        collector.add(script, "the binding layer's prelude", false);
    for (const ScriptFile& script : gameScripts)
        collector.add(script, "the source's lua folder", true);
    return bundle;
}

}  // namespace keel::pack
