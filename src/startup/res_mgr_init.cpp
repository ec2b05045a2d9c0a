// The resource start-up task. It lives above the store and the bundle manager
// because it creates the manager and hands the script key to the loader.
#include "bundles/ab_manager.h"
#include "platform/bundle/download_cache.h"
#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/web/file_or_url_fetch.h"
#include "script_host/lua_file_loader.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

// 500 * 1024 * 1024.
constexpr std::int64_t kBundleCacheLimit = 524288000;

// Init hooks this to the bundle manager's onLoadFailed; besides logging, it passes the failed
// bundle's name to RemoveFromDownload.
void onBundleLoadFailed(const std::string& name, const std::string& reason) {
    platform::logError("load asset " + platform::logValue(name) +
                       " failed : " + platform::logValue(reason));
    ResMgr::RemoveFromDownload(name);
}

// A failed fetch is silent, but a table that arrives and cannot be read is logged; start-up goes
// on in both cases.
void readPackagedTable(const platform::FileOrUrlFetch& fetch) {
    if (!fetch.error().empty())
        return;  // no packaged table: nothing to say
    std::string error;
    auto table = ResMgr::ReadVersionTable(fetch.bytes(), &error);
    if (!table) {
        platform::logError("packaged version table unreadable (" + platform::logValue(error) +
                           "); starting without it");
        return;
    }
    // Keyed by name, so a later record replaces an earlier one of the same name.
    for (const auto& record : table->gds)
        ResMgr::s_streamingVer[record->_name] = record;
}

void readDownloadedTable() {
    auto bytes = platform::readWholeFile(ResMgr::DownloadPath + std::string(ResMgr::verFile));
    if (bytes) {
        // No error text is requested, so an unreadable downloaded table passes without a log line.
        if (auto table = ResMgr::ReadVersionTable(*bytes)) {
            ResMgr::s_abv = *table;
            ResMgr::s_downloadVer = table->indexByName();
        }
    }
    // Without any downloaded record, even when a table was read but held none, s_abv goes back to
    // an empty version.
    if (ResMgr::s_downloadVer.empty())
        ResMgr::s_abv = ABVersion{};
}

}  // namespace

// Both Launch::boot and GameMgr::firstFrame await this. The init flag is set only by the last
// step, so a later call returns at once only when an earlier one ran to its end.
platform::Task ResMgr::Init() {
    if (init)
        co_return;
    platform::DownloadCache::shared().setMaximumAvailableStorageSpace(kBundleCacheLimit);
    SetRoots(platform::AppFolders::current());
    auto fetch = std::make_shared<platform::FileOrUrlFetch>(StreamingURL + std::string(verFile));
    co_await platform::WaitFor(std::shared_ptr<const platform::AsyncOperation>(fetch));
    readPackagedTable(*fetch);
    readDownloadedTable();
    // Runs before bspecial is handed to ABManager::Init.
    CheckSpecial();
    co_await ABManager::Init(bspecial);
    // The failure hook can be attached only once ABManager::Init has ended, and is skipped when no
    // manager is active.
    if (ABManager* manager = ABManager::Active.get())
        manager->onLoadFailed = onBundleLoadFailed;
    LuaFileLoader::code.assign(res_code.begin(), res_code.end());
    init = true;
}

}  // namespace keel
