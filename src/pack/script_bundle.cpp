/*
 * Builds the list of assets for the Lua script bundle. scriptBundle feeds the prelude scripts and
 * then the source's ".lua" files to one ScriptCollector, which turns each path into a script name,
 * refuses unsafe or repeated names and appends a text asset. A prelude asset carries its bytes at
 * once, while a game script carries the file to read later and, in some folders, the key to
 * scramble it with.
 */
#include "pack/script_bundle.h"

#include <algorithm>
#include <unordered_map>

#include "pack/pack_result.h"
#include "platform/bundle/asset_names.h"
#include "platform/log/log_value.h"

namespace keel::pack {
namespace {

constexpr std::string_view kLuaSuffix = ".lua";

// Adds scripts to the bundle, refusing a name already taken (ignoring case).
class ScriptCollector {
public:
    explicit ScriptCollector(BundleSpec& bundle) : bundle_(bundle) {}

    // A prelude script, stored plain from memory.
    void add(const ScriptFile& script) {
        AssetSpec& asset =
            add(script.path, "the binding layer's prelude", "the binding layer's prelude");
        asset.data = script.bytes;
    }

    // A game script, read from its file when the bundle is written.
    void add(const SourceFile& file, const ResMgr::ScriptKey& key) {
        AssetSpec& asset = add(file.path, "the source's lua folder", file.shown);
        asset.file = file;
        if (isScrambledScript(scriptName(file.path)))
            asset.scrambleKey = key;
    }

private:
    // The reference points into bundle_.assets and holds only until the next script is added, so
    // callers fill it in at once. Both checks come before the append.
    AssetSpec& add(std::string_view path, std::string_view origin, const std::string& where) {
        const std::string name = scriptName(path);
        requireSafeName(where, "script", name);
        // "UI/Main.lua" and "ui/main.lua" share the key "ui/main", so the second one is refused.
        const auto [it, added] = origins_.emplace(platform::lowerAscii(name), origin);
        if (!added) {
            throw PackFailure(platform::logValue(where) + ": script " + quotedName(name) + " of " +
                              std::string(origin) + " clashes with a script of the same name in " +
                              it->second);
        }
        bundle_.assets.emplace_back(scriptAssetName(name), AssetType::Text, Bytes{});
        return bundle_.assets.back();
    }

    BundleSpec& bundle_;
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

void scrambleScript(std::span<std::uint8_t> bytes, const ResMgr::ScriptKey& key,
                    std::uint64_t position) {
    // A piece starting at position 10 begins with key[2] of an 8-byte key, so scrambling piece by
    // piece gives the same bytes as one pass.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= key[(position + i) % key.size()];
}

BundleSpec scriptBundle(const std::vector<SourceFile>& scriptFolder,
                        const std::vector<ScriptFile>& preludeScripts,
                        const ResMgr::ScriptKey& key) {
    BundleSpec bundle{std::string(ResMgr::lua_ab), {}, {}, "lua"};
    ScriptCollector collector(bundle);
    // The preludes go first, so a clash with a game script is reported under the game script's
    // file.
    for (const ScriptFile& script : preludeScripts)
        collector.add(script);
    for (const SourceFile& file : scriptFolder) {
        if (file.path.ends_with(kLuaSuffix))
            collector.add(file, key);
    }
    return bundle;
}

}  // namespace keel::pack
