/*
 * Feeds a VM its scripts from one asset bundle. loadBundle has to finish first, as it takes the
 * bundle handle and sets the name prefix that ReadFile uses; without a handle ReadFile throws. The
 * key in code is static and shared by all loaders, so it must be in place before the first
 * scrambled script is read.
 */
#include "script_host/lua_file_loader.h"

#include <stdexcept>

#include "bundles/ab_manager.h"
#include "platform/bundle/asset_store.h"
#include "script_host/lua_debug_log.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

std::string_view withoutLuaSuffix(std::string_view name) {
    constexpr std::string_view kSuffix = ".lua";
    // The size check comes first because the subtraction would wrap around for names shorter than
    // the suffix.
    if (name.size() >= kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
        name.remove_suffix(kSuffix.size());
    }
    return name;
}

// Lua source is text: it holds no control bytes besides white space.
// Compiled chunks begin with ESC and are not text either.
bool mayBeScript(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty() && bytes[0] == 0x1b)
        return true;
    for (std::uint8_t byte : bytes) {
        const bool space =
            byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
        // Bytes from 0x80 up pass, so UTF-8 text in strings and comments is accepted.
        if ((byte < 0x20 && !space) || byte == 0x7f)
            return false;
    }
    return true;
}

}  // namespace

platform::Task LuaFileLoader::loadBundle() {
    ABManager* manager = ABManager::Active.get();
    if (!manager)
        throw std::runtime_error("no bundle manager: the script bundle cannot load");
    ABLifeTable life{{std::string(ResMgr::lua_ab), 1}};
    manager->SetABLife(&life, true);
    // Active is looked up again after every frame instead of using manager, so the wait also copes
    // with it being empty for a while.
    while (!ABManager::Active || !ABManager::Active->IsPreloadDone())
        co_await platform::NextFrame{};
    m_lua_ab = ABManager::Active->GetABSync(ResMgr::lua_ab);
    m_file_prefix = "assets/" + std::string(ResMgr::lua_ab_path) + "/";
    // Says that the wait is over, not that a bundle was found; ReadFile checks the handle itself.
    waited_ = true;
    LuaDebugLog::write("load lua Bundle finish");
}

bool LuaFileLoader::isScrambled(std::string_view name) {
    // Compares leading characters only, so "x_net/a" and "x_network" both match.
    for (std::string_view dir : dirs) {
        if (name.substr(0, dir.size()) == dir)
            return true;
    }
    return false;
}

std::string LuaFileLoader::assetNameFor(std::string_view name) {
    return "assets/" + std::string(ResMgr::lua_ab_path) + "/" +
           std::string(withoutLuaSuffix(name)) + ".bytes";
}

void LuaFileLoader::change(std::span<std::uint8_t> data) {
    // An empty key leaves the data as it is and would otherwise make the modulo below divide by
    // zero.
    if (code.empty())
        return;
    const std::size_t keyLength = code.size();
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] ^= code[i % keyLength];
}

std::optional<platform::ScriptSource> LuaFileLoader::ReadFile(std::string_view requested) {
    platform::AssetBundle* bundle = m_lua_ab.get();
    if (!bundle) {
        throw std::runtime_error("script bundle '" + std::string(ResMgr::lua_ab) +
                                 "' is not loaded; cannot read '" + std::string(requested) + "'");
    }
    const std::string_view name = withoutLuaSuffix(requested);
    const std::string assetName = m_file_prefix + std::string(name) + ".bytes";
    if (!bundle->contains(assetName))
        return std::nullopt;
    auto asset = bundle->loadAsset<platform::TextAsset>(assetName);
    if (!asset)
        return std::nullopt;
    // A vector of its own, so unscrambling does not touch the asset and the bytes outlive its
    // destruction below.
    std::vector<std::uint8_t> bytes = asset->bytes();
    if (isScrambled(name))
        change(bytes);
    // Scripts stay in memory only as the VM's compiled chunks.
    platform::AssetStore::shared().destroy(asset);
    // Scrambled scripts carry no check value: bytes that no script holds are
    // the sign of another key, which Lua would report as a syntax error.
    if (isScrambled(name) && !mayBeScript(bytes)) {
        throw std::runtime_error("script " + std::string(name) +
                                 " does not unscramble with this script key");
    }
    return platform::ScriptSource{std::string(bytes.begin(), bytes.end()), assetName};
}

platform::ScriptReader LuaFileLoader::reader() {
    // The reader holds a plain pointer to this loader, which must therefore outlive it and stay at
    // the same address.
    return [this](std::string_view name) { return ReadFile(name); };
}

}  // namespace keel
