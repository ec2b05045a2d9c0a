/*
 * Keeps the table of downloaded bundles and decides from it which bundles an update must fetch.
 * Records added here are shared by s_downloadVer, for lookup by name, and s_abv.gds, the list that
 * goes to disk, so a hash changed through one shows in the other, and additions and removals must
 * touch both. Changes are made in memory first, then SaveDownload writes the whole table.
 */
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/bundle/download_cache.h"
#include "platform/fs/app_folders.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "script_host/files/lua_utils.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

std::string_view asText(const ResMgr::Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Owns nothing: the text must outlive the span.
std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::optional<ABVersion> ResMgr::ReadVersionTable(std::span<const std::uint8_t> file,
                                                  std::string* error) {
    const std::optional<Bytes> payload = decodeByte(file, error);
    if (!payload)
        return std::nullopt;
    return ABVersion::fromJson(asText(*payload), error);
}

bool ResMgr::IsPackagedCopy(const std::string& str, const std::string& md5) {
    const auto packaged = s_streamingVer.find(str);
    return packaged != s_streamingVer.end() && packaged->second->_md5 == md5;
}

// True means the bundle must be fetched. The packaged copy is checked first, and a match also
// drops a recorded download of that name, so this query can change the disk and the table.
bool ResMgr::CheckUpdate(const std::string& str, const std::string& md5) {
    if (RefuseUnsafe(str))
        return false;
    if (IsPackagedCopy(str, md5)) {
        RemoveFromDownload(str);
        return false;
    }
    if (const auto downloaded = s_downloadVer.find(str); downloaded != s_downloadVer.end()) {
        return downloaded->second->_md5 != md5;
    }
    return true;
}

bool ResMgr::Save(const std::string& str, const std::string& md5) {
    const ABVersionData record{str, md5};
    return Save(std::span(&record, 1));
}

bool ResMgr::Save(std::span<const ABVersionData> records) {
    // Checks the names of the whole batch before changing anything, so a refused name leaves the
    // table untouched.
    for (const ABVersionData& record : records) {
        if (RefuseUnsafe(record._name))
            return false;
    }
    // What each record changed, so that a failed write can be taken back.
    struct Change {
        ABVersionRecord record;
        std::string before;  // the hash it had; unused for a new record
        bool added;
    };
    std::vector<Change> changes;
    changes.reserve(records.size());
    for (const ABVersionData& data : records) {
        // A name that occurs twice in records finds its own first record here, and its second
        // change is noted as an edit of that one.
        if (const auto found = s_downloadVer.find(data._name); found != s_downloadVer.end()) {
            changes.push_back(
                {found->second, std::exchange(found->second->_md5, data._md5), false});
            continue;
        }
        auto record = std::make_shared<ABVersionData>(data);
        s_downloadVer.emplace(data._name, record);
        s_abv.gds.push_back(record);
        changes.push_back({std::move(record), {}, true});
    }
    if (SaveDownload())
        return true;
    // Undone in reverse, because pop_back must meet the record appended last. For a new name given
    // hash a and then b, the undo restores a first and then removes the record.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (!change->added) {
            change->record->_md5 = std::move(change->before);
            continue;
        }
        s_downloadVer.erase(change->record->_name);
        s_abv.gds.pop_back();
    }
    return false;
}

void ResMgr::RemoveFromDownload(const std::string& str) {
    if (RefuseUnsafe(str))
        return;
    // A name without a record returns here, so its file, if there is one, stays on disk.
    if (s_downloadVer.erase(str) == 0)
        return;
    LuaUtils::DeleteFile(DownloadPath + str);
    std::erase_if(s_abv.gds, [&](const ABVersionRecord& record) { return record->_name == str; });
    SaveDownload();
}

bool ResMgr::SaveDownload() {
    const Bytes file = encodeByte(asBytes(s_abv.toJson()), -1);
    // Each bundle is flushed before its record is written; the table itself
    // needs no flush (see SaveFileWithoutFlush), so a download costs one flush.
    const std::string path = DownloadPath + std::string(verFile);
    std::string error;
    if (LuaUtils::SaveFileWithoutFlush(path, file, &error))
        return true;
    platform::logError("cannot write the downloaded version table: " +
                       platform::logValue(error.empty() ? path : error));
    return false;
}

void ResMgr::DoNewPackage() {
    // Stands before the early return, so the cache is cleared even without a persistent folder.
    platform::DownloadCache::shared().clearCache();
    const std::string& persistent = platform::AppFolders::current().persistent;
    // Without a persistent folder there is no download folder; never touch "/QxiTd".
    if (persistent.empty())
        return;
    const std::string folder = persistent + "/" + std::string(abDir);
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        std::filesystem::remove_all(folder, ec);
}

}  // namespace keel
