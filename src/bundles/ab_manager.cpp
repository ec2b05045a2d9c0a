/*
 * Loads asset bundles together with their dependencies, hands them out by name and unloads them
 * again. A started load waits in the map of downloads or of file loads, and becomes a record among
 * the loaded bundles when its request ends, with or without content. GetFinishedAB promotes that
 * record to the finished ones once its dependencies are loaded, taking a reference on each. Update
 * drives the cycle: it collects ended requests, reports failures, steps the waiting operations,
 * then ages and releases finished bundles. Init has to bring in a manifest before LoadAssetBundle
 * will start anything.
 */
#include "bundles/ab_manager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/bundle/asset_bundle.h"
#include "platform/fs/app_folders.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/web/file_or_url_fetch.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

using platform::Handle;
using platform::logError;
using platform::logInfo;

// Gives the key form of a bundle name, so "UI/Main" and "ui/main" reach the same record. The cast
// to unsigned char matters because std::tolower is undefined for negative values other than EOF.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool fileExists(const std::string& path) {
    // The error_code overload does not throw for a path that cannot be examined; such a path
    // counts as absent, as does a directory.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The manifest out of an envelope holding a manifest bundle; the bundle is
// unloaded at once without its objects, so the manifest object stays. A
// refused manifest goes with its bundle.
Handle<platform::BundleManifest> openManifest(const platform::Bytes& envelope, std::string& error) {
    auto payload = ResMgr::decodeByte(envelope, &error);
    if (!payload)
        return {};
    auto loaded = platform::AssetBundle::loadFromMemory(std::move(*payload));
    if (!loaded) {
        error = loaded.error;
        return {};
    }
    Handle<platform::BundleManifest> manifest = loaded.bundle->loadManifest();
    // A missing manifest counts as safe here only to pick the unload mode; the branch below sets
    // its error and the empty handle is returned at the end.
    const bool safe = !manifest || !ResMgr::RefuseUnsafe(*manifest);
    loaded.bundle->unload(!safe);
    if (!manifest) {
        error = "the manifest bundle holds no manifest";
    } else if (!safe) {
        error = "the manifest names an unsafe bundle";
        return {};
    }
    return manifest;
}

// The operation kinds ended at once, for a name that is refused.
template <class Operation>
std::shared_ptr<Operation> ended(std::shared_ptr<Operation> op) {
    // Dispose makes IsDone true straight away, so the caller can poll the result like any other
    // operation. It never enters m_InProgressOperations.
    op->Dispose();
    return op;
}

}  // namespace

platform::Task ABManager::Init(bool useMemory) {
    if (Active)
        co_return;
    platform::World* world = platform::World::current();
    if (!world)
        co_return;
    platform::SceneObject& object = world->createObject("ABManager");
    ABManager& manager = object.addComponent<ABManager>();
    // Active is set before the manifest is awaited, so the manager can be reached while it is
    // still loading. A second Init in that time returns at once and does not wait for the
    // manifest.
    Active = &manager;
    world->keepAcrossSceneLoads(object);
    manager.m_memoryLoad = useMemory;
    co_await manager.LoadManifest();
}

platform::Task ABManager::LoadManifest() {
    // The manager can be destroyed while the fetch is awaited. The handle is tested after each
    // wait, before any member is touched.
    Handle<ABManager> self(this);
    const std::string savedPath = ResMgr::DownloadPath + std::string(manifest);
    bool useSaved = fileExists(savedPath);
    // Runs at most twice: useSaved only ever changes from true to false, and every failure with it
    // false returns. A missing saved file goes straight to the packaged manifest.
    for (;;) {
        const std::string url = useSaved ? ResMgr::DownloadURL + std::string(manifest)
                                         : ResMgr::StreamingURL + std::string(manifest_streaming);
        auto fetch = std::make_shared<platform::FileOrUrlFetch>(url);
        co_await platform::WaitFor(std::shared_ptr<const platform::AsyncOperation>(fetch));
        if (!self)
            co_return;
        std::string error = fetch->error();
        if (!error.empty()) {
            if (!useSaved)
                co_return;  // no manifest: loads will say so
            // The file may well be sound (the read failed, not the file):
            // keep it for the next start, and start on the packaged one.
            logError("saved manifest " + platform::logValue(savedPath) + " not read (" +
                     platform::logValue(error) + "); using the packaged one");
            useSaved = false;
            continue;
        }
        if (Handle<platform::BundleManifest> opened = openManifest(fetch->bytes(), error)) {
            m_AssetBundleManifest = opened;
            co_return;
        }
        if (!useSaved)
            co_return;
        // A saved manifest that does not open would block every start: drop
        // it and use the packaged one.
        logError("saved manifest " + platform::logValue(savedPath) + " unreadable (" +
                 platform::logValue(error) + "), deleted; using the packaged one");
        std::error_code ec;
        std::filesystem::remove(savedPath, ec);
        useSaved = false;
    }
}

void ABManager::LoadAssetBundle(const std::string& name) {
    if (!m_AssetBundleManifest) {
        logError("Please initialize AssetBundleManifest before load asset");
        return;
    }
    // The bundle and its dependencies load side by side. Their order of arrival does not matter,
    // because GetFinishedAB holds the bundle back until all recorded dependencies have a record.
    LoadAssetBundleInternal(name);
    LoadDependencies(name);
}

bool ABManager::isLoading(std::string_view name) const {
    return m_DownloadingWWWs.contains(name) || m_LoadingFiles.contains(name);
}

// Returns true when the bundle is already loaded or on its way, false when this call started the
// load. A failed bundle also has a record in m_LoadedAssetBundles, so it is not tried again until
// that record is released.
bool ABManager::LoadAssetBundleInternal(const std::string& name) {
    if (m_LoadedAssetBundles.contains(name) || isLoading(name))
        return true;
    // Bytes supplied by ResMgr take precedence over both the download and the file path. The
    // memory load is kept in m_LoadingFiles, so finishFileLoads collects it like a file load.
    if (auto bytes = ResMgr::DoSpecialBundle(name, m_memoryLoad)) {
        m_LoadingFiles.set(name, platform::AssetBundle::loadFromMemoryAsync(std::move(*bytes)));
        return false;
    }
    if (m_LoadUseWWW) {
        platform::Hash128 hash =
            m_AssetBundleManifest ? m_AssetBundleManifest->hash(name) : platform::Hash128{};
        m_DownloadingWWWs.set(
            name, platform::DownloadCache::shared().loadFromCacheOrDownload(urlFor(name), hash));
    } else {
        m_LoadingFiles.set(name, platform::AssetBundle::loadFromFileAsync(filePathFor(name)));
    }
    return false;
}

// Prefers a downloaded copy over the packaged one, in the same order as filePathFor, so both ways
// of loading pick the same source for a name.
std::string ABManager::urlFor(const std::string& name) const {
    if (fileExists(ResMgr::DownloadPath + name))
        return ResMgr::DownloadURL + name;
    return ResMgr::StreamingURL + name;
}

// The downloaded copy when there is one, else the packaged file. On a device
// the packaged file is read from inside the app package; here the packaged
// folder is that package.
std::string ABManager::filePathFor(const std::string& name) const {
    const std::string downloaded = ResMgr::DownloadPath + name;
    if (fileExists(downloaded))
        return downloaded;
    return ResMgr::StreamingPath + name;
}

void ABManager::LoadDependencies(const std::string& name) {
    if (!m_AssetBundleManifest)
        return;
    const std::vector<std::string>& deps = m_AssetBundleManifest->allDependencies(name);
    if (deps.empty())
        return;
    // Recorded before the dependencies have loaded, since dependenciesLoaded takes a missing entry
    // to mean that there is nothing to wait for. Dependencies started below get no entry of their
    // own; that happens when they are requested through LoadAssetBundle.
    m_Dependencies.set(name, deps);
    for (const std::string& dep : deps)
        LoadAssetBundleInternal(dep);
}

void ABManager::recordLoaded(const std::string& name,
                             std::unique_ptr<platform::AssetBundle> bundle) {
    // The first record for a name stays. Replacing it would lose the reference count that other
    // bundles have placed on it.
    if (m_LoadedAssetBundles.contains(name))
        return;
    m_LoadedAssetBundles.set(name, std::make_shared<LoadedAB>(name, std::move(bundle)));
}

void ABManager::recordFailed(const std::string& name, std::string reason) {
    // The record with a null bundle lets waiting operations, and bundles depending on this one,
    // move on instead of waiting for ever. The reason is only queued here and goes out in
    // reportFailures.
    recordLoaded(name, nullptr);
    m_failures.push_back({name, std::move(reason)});
}

void ABManager::finishDownloads() {
    for (auto& [name, request] : m_DownloadingWWWs) {
        // The error is tested before isDone, so a request that reports one is closed whether or
        // not it also counts as done.
        if (!request->error().empty()) {
            recordFailed(name, request->error());
        } else if (request->isDone()) {
            auto bundle = request->takeBundle();
            if (bundle) {
                recordLoaded(name, std::move(bundle));
            } else {
                recordFailed(name, "is not a valid asset bundle.");
            }
        } else {
            continue;
        }
        // Names are gathered and erased after the loop, so the map does not change while it is
        // being walked.
        m_keysToRemove.push_back(name);
    }
    for (const std::string& key : m_keysToRemove)
        m_DownloadingWWWs.erase(key);
    m_keysToRemove.clear();
}

void ABManager::finishFileLoads() {
    for (auto& [name, request] : m_LoadingFiles) {
        if (!request->isDone())
            continue;
        // The bundle has to be taken before the request is erased below, because a dropped request
        // discards the bundle it still holds.
        auto bundle = request->takeBundle();
        if (bundle) {
            recordLoaded(name, std::move(bundle));
        } else {
            recordFailed(name, "is not a valid asset bundle.");
        }
        m_keysToRemove.push_back(name);
    }
    for (const std::string& key : m_keysToRemove)
        m_LoadingFiles.erase(key);
    m_keysToRemove.clear();
}

// Runs the failure hook outside the scans: it may reach scripts, which may
// start or end loads.
void ABManager::reportFailures() {
    if (m_failures.empty())
        return;
    std::vector<Failure> failures;
    // Swapping empties the member list first. Failures queued while a hook runs land in the fresh
    // list and are reported by a later Update.
    failures.swap(m_failures);
    for (const Failure& f : failures) {
        // Tested for each failure, as an earlier call may have cleared the hook. With no hook set
        // the failures are dropped.
        if (!onLoadFailed)
            continue;
        try {
            onLoadFailed(f.name, f.reason);
        } catch (const std::exception& e) {
            logError(std::string("bundle failure hook failed: ") + e.what());
        }
    }
}

// Besides answering, this fills m_retainAB with the dependency records for GetFinishedAB to
// reference. It is left empty on a false result, so a partly loaded set is never counted.
bool ABManager::dependenciesLoaded(const std::string& name) {
    const std::vector<std::string>* deps = m_Dependencies.find(name);
    m_retainAB.clear();
    if (!deps)
        return true;
    for (const std::string& dep : *deps) {
        const std::shared_ptr<LoadedAB>* record = m_LoadedAssetBundles.find(dep);
        if (!record) {
            // Released while this bundle was still loading: load it again, or
            // this bundle would wait for it for ever.
            if (!isLoading(dep))
                LoadAssetBundleInternal(dep);
            m_retainAB.clear();
            return false;
        }
        m_retainAB.push_back(*record);
    }
    return true;
}

// Returns the record only when the bundle and its recorded dependencies are loaded. Every
// successful call adds one to the use count and resets the record's time, which affects when and
// in what order it is released.
std::shared_ptr<LoadedAB> ABManager::GetFinishedAB(const std::string& name) {
    if (const auto* finished = m_FinishedAssetBundles.find(name)) {
        ++m_ABUsedCount[name];
        (*finished)->ResetTime();
        return *finished;
    }
    const auto* loaded = m_LoadedAssetBundles.find(name);
    if (!loaded)
        return nullptr;
    std::shared_ptr<LoadedAB> record = *loaded;
    if (!dependenciesLoaded(name))
        return nullptr;
    m_FinishedAssetBundles.set(name, record);
    // References are taken only on the first promotion. If A depends on B and C, the first
    // successful call for A raises both by one; later calls return from the finished map above and
    // leave them alone. UnloadDependencies takes them back.
    for (const auto& dep : m_retainAB)
        dep->SetRef(dep->Ref() + 1);
    m_retainAB.clear();
    ++m_ABUsedCount[name];
    record->ResetTime();
    return record;
}

// Does not start a load of the named bundle: the handle is empty until an earlier request has
// finished. It takes no reference either, so a caller that keeps the bundle in use needs RefAB.
platform::Handle<platform::AssetBundle> ABManager::GetABSync(std::string_view rawName) {
    const std::string name = lowerCase(rawName);
    if (ResMgr::RefuseUnsafe(name))
        return {};
    auto record = GetFinishedAB(name);
    if (!record || !record->hasContent())
        return {};
    return Handle<platform::AssetBundle>(record->bundle());
}

void ABManager::UnLoadAll() {
    m_DownloadingWWWs.clear();
    // Dropping a file load's request discards its bundle, also one that
    // finishes later, so no untracked bundle is left behind.
    m_LoadingFiles.clear();
    for (auto& [name, record] : m_LoadedAssetBundles)
        record->unloadBundle();
    m_LoadedAssetBundles.clear();
    m_FinishedAssetBundles.clear();
    m_Dependencies.clear();
    // The list is moved out before the operations are disposed, because Dispose can run a preload
    // callback and the loop must not depend on a member that may change meanwhile.
    auto operations = std::move(m_InProgressOperations);
    m_InProgressOperations.clear();
    for (auto& op : operations)
        op->Dispose();
}

void ABManager::UpdateManifest(platform::Handle<platform::BundleManifest> newManifest) {
    ABManager* manager = Active.get();
    if (!manager) {
        logError("ABManager.UpdateManifest: no bundle manager");
        return;
    }
    if (newManifest && ResMgr::RefuseUnsafe(*newManifest)) {
        logError("ABManager.UpdateManifest: manifest refused; the current one stays");
        return;
    }
    // Everything loaded under the old manifest goes before the new one is set, since its
    // dependency lists and hashes may differ. An empty handle is accepted and leaves
    // LoadAssetBundle refusing loads. Life settings are cleared too, so SetABLife has to be called
    // again.
    manager->UnLoadAll();
    manager->m_AssetBundleManifest = newManifest;
    manager->m_ABLifeType.clear();
}

std::shared_ptr<ABLoadAssetOperation> ABManager::LoadAssetAsync(std::string_view bundle,
                                                                std::string asset,
                                                                platform::AssetType type) {
    std::string name = lowerCase(bundle);
    // Created before the name is checked, so a refused name still yields an operation, already
    // ended, rather than null.
    auto op = std::make_shared<ABLoadAssetOperation>(name, std::move(asset), type);
    if (ResMgr::RefuseUnsafe(name))
        return ended(std::move(op));
    LoadAssetBundle(name);
    m_InProgressOperations.push_back(op);
    return op;
}

std::shared_ptr<ABLoadSceneOperation> ABManager::LoadSceneAsync(std::string_view bundle,
                                                                std::string scene,
                                                                bool isAdditive) {
    std::string name = lowerCase(bundle);
    auto op = std::make_shared<ABLoadSceneOperation>(name, std::move(scene), isAdditive);
    if (ResMgr::RefuseUnsafe(name))
        return ended(std::move(op));
    // The scene's bundle goes through the same load path as an asset's; only the operation stepped
    // afterwards differs.
    LoadAssetBundle(name);
    m_InProgressOperations.push_back(op);
    return op;
}

// Requests are collected before operations are stepped, so an operation can find its bundle in the
// frame the load ends. Release comes last, after those operations have reset the time of the
// bundles they found.
void ABManager::Update() {
    if (!m_DownloadingWWWs.empty())
        finishDownloads();
    if (!m_LoadingFiles.empty())
        finishFileLoads();
    reportFailures();
    stepOperations();
    tickFinished();
    releaseForced();
    releaseExpiredCache();
}

void ABManager::stepOperations() {
    std::size_t i = 0;
    while (i < m_InProgressOperations.size()) {
        // The copied pointer keeps the operation alive during its own Update, which may run a
        // callback that changes the list. That is also why the entry is compared again before it
        // is erased. After an erase the next operation moves into slot i, so i stays.
        std::shared_ptr<ABLoadOperation> op = m_InProgressOperations[i];
        if (op->Update()) {
            ++i;
        } else if (i < m_InProgressOperations.size() && m_InProgressOperations[i] == op) {
            m_InProgressOperations.erase(m_InProgressOperations.begin() +
                                         static_cast<std::ptrdiff_t>(i));
        }
    }
}

void ABManager::tickFinished() {
    // Unscaled time lets bundles expire at the same pace when game time is slowed or paused.
    const float dt = static_cast<float>(world().clock().unscaledDeltaTime);
    for (auto& [name, record] : m_FinishedAssetBundles) {
        if (record->TickAlived(dt))
            continue;
        // An expired bundle without a life entry joins the cache candidates, one with 0 is
        // released this frame, and one with 1 stays. They are only listed here, because releaseOne
        // erases from the map this loop walks.
        const std::int16_t* life = m_ABLifeType.find(name);
        if (!life) {
            m_releaseAB.push_back(record);
        } else if (*life == 0) {
            m_forceReleaseAB.push_back(record);
        }
    }
}

void ABManager::releaseOne(const std::shared_ptr<LoadedAB>& record) {
    // Dependencies are let go first, while the entry in m_Dependencies is still there. The
    // caller's list keeps the record alive through the erasures, so its name can still be read
    // afterwards.
    UnloadDependencies(record->name());
    if (UnloadAssetBundle(*record))
        m_FinishedAssetBundles.erase(record->name());
}

void ABManager::releaseForced() {
    if (m_forceReleaseAB.empty())
        return;
    for (const auto& record : m_forceReleaseAB)
        releaseOne(record);
    m_forceReleaseAB.clear();
}

void ABManager::releaseExpiredCache() {
    if (m_releaseAB.empty())
        return;
    // Expired bundles are kept as a cache until there are more than the limit, then the least used
    // go first. With a limit of 8 and a release number of 3, 8 expired bundles all stay, while 9
    // put the three with the lowest use counts up for release.
    if (static_cast<long long>(m_releaseAB.size()) > m_maxCacheCount) {
        std::sort(m_releaseAB.begin(), m_releaseAB.end(), [this](const auto& a, const auto& b) {
            return usedCount(a->name()) < usedCount(b->name());
        });
        const long long n =
            std::min<long long>(m_releaseCacheNum, static_cast<long long>(m_releaseAB.size()));
        for (long long i = 0; i < n; ++i)
            releaseOne(m_releaseAB[static_cast<std::size_t>(i)]);
    }
    // The list is cleared even when nothing was released; tickFinished builds it anew each frame
    // from the bundles that are still expired.
    m_releaseAB.clear();
}

// Refuses while references remain or the life value is 1. On success it erases the map's pointer
// to the record, so the caller must hold its own.
bool ABManager::UnloadAssetBundle(LoadedAB& record) {
    if (record.Ref() > 0)
        return false;
    const std::int16_t* life = m_ABLifeType.find(record.name());
    if (life && *life == 1)
        return false;
    record.unloadBundle();
    m_LoadedAssetBundles.erase(record.name());
    return true;
}

void ABManager::UnloadDependencies(const std::string& name) {
    const std::vector<std::string>* deps = m_Dependencies.find(name);
    if (!deps)
        return;
    for (const std::string& dep : *deps) {
        const auto* found = m_LoadedAssetBundles.find(dep);
        if (!found)
            continue;
        // This copy keeps the record alive when UnloadAssetBundle erases it from the map.
        std::shared_ptr<LoadedAB> record = *found;
        record->SetRef(record->Ref() - 1);
        // A dependency that was also finished in its own right is left to its own expiry. One
        // loaded only for others is unloaded as soon as its last reference is gone.
        if (!m_FinishedAssetBundles.contains(dep))
            UnloadAssetBundle(*record);
    }
    // Erased last, because deps points into this entry.
    m_Dependencies.erase(name);
}

// Releases unreferenced finished bundles without regard to their remaining time or the cache
// limit, except those with life 1. If A depends on B and both are finished, one call releases A
// and lowers B from 1 to 0; B itself waits for a later call or its expiry.
void ABManager::ReleaseCache() {
    for (auto& [name, record] : m_FinishedAssetBundles) {
        if (record->Ref() != 0)
            continue;
        const std::int16_t* life = m_ABLifeType.find(name);
        if (!life || *life == 0)
            m_forceReleaseAB.push_back(record);
    }
    releaseForced();
}

void ABManager::SetCache(int maxCacheCount, int releaseCacheNum) {
    m_maxCacheCount = maxCacheCount;
    m_releaseCacheNum = releaseCacheNum;
}

void ABManager::SetUnload(std::string_view rawName, bool mode, bool includeDeps) {
    const std::string name = lowerCase(rawName);
    if (ResMgr::RefuseUnsafe(name))
        return;
    const auto* finished = m_FinishedAssetBundles.find(name);
    if (!finished)
        return;
    (*finished)->setUnloadMode(mode);
    if (!includeDeps)
        return;
    const std::vector<std::string>* deps = m_Dependencies.find(name);
    if (!deps)
        return;
    for (const std::string& dep : *deps) {
        // Dependencies are looked up among the loaded bundles, since they need not have been
        // finished themselves.
        if (const auto* record = m_LoadedAssetBundles.find(dep))
            (*record)->setUnloadMode(mode);
    }
}

// Merges life values into the table: 0 means release on expiry without caching, 1 means keep
// resident. Other values and refused names are skipped. Entries not named in dic keep their
// earlier value.
void ABManager::SetABLife(const ABLifeTable* dic, bool preload) {
    if (!dic)
        return;
    std::vector<std::string> resident;
    for (const auto& [rawName, value] : *dic) {
        if (value != 0 && value != 1)
            continue;
        std::string name = lowerCase(rawName);
        if (ResMgr::RefuseUnsafe(name))
            continue;
        m_ABLifeType.set(name, value);
        if (value == 1)
            resident.push_back(std::move(name));
    }
    // Only one preload runs at a time. A call made during one still stores its life values, but
    // its resident bundles are not preloaded by it.
    if (preload && !resident.empty() && m_preloadDone) {
        m_preloadDone = false;
        m_preloadPending = std::make_shared<int>(static_cast<int>(resident.size()));
        world().startTask(*this, _Preload(std::move(resident), m_preloadPending));
    }
}

// Only the running preload ends itself: a task of an earlier preload that
// steps once more finds another counter here and changes nothing.
void ABManager::endPreload(const std::shared_ptr<int>& pending) {
    if (!pending || m_preloadPending != pending)
        return;
    m_preloadPending.reset();
    m_preloadDone = true;
}

platform::Task ABManager::_Preload(std::vector<std::string> names, std::shared_ptr<int> pending) {
    // The counter starts at the number of names and drops only when an operation ends, so it
    // serves as the bound while the tasks are started.
    for (int i = 0; i < *pending; ++i) {
        world().startTask(*this, PreLoadAsync(names[static_cast<std::size_t>(i)], pending));
    }
    for (;;) {
        if (*pending <= 0) {
            endPreload(pending);
            co_return;
        }
        co_await platform::NextFrame{};
    }
}

// The counter drops when an operation ends. The preload ends with the last
// bundle found, in the frame update that finds it, so that callers polling
// IsPreloadDone in the task phase of that frame see it done. Operations forced
// to end (UnLoadAll) leave the end to the preload's own next step.
platform::Task ABManager::PreLoadAsync(std::string name, std::shared_ptr<int> pending) {
    LoadAssetBundle(name);
    Handle<ABManager> self(this);
    auto op = std::make_shared<ABPreLoadAssetOperation>(name, [self, pending](bool found) {
        // The decrement stands first so that it happens for disposed operations too. With three
        // names the counter goes 3, 2, 1, 0, and the callback that reaches 0 ends the preload if
        // its bundle was found.
        if (--*pending <= 0 && found && self)
            self->endPreload(pending);
    });
    m_InProgressOperations.push_back(op);
    co_await platform::WaitFor(std::shared_ptr<const platform::AsyncOperation>(op));
}

// Holds a finished bundle against unloading until UnRefAB is called. False means no reference was
// taken, so there is none to give back.
bool ABManager::RefAB(std::string_view rawName) {
    const std::string name = lowerCase(rawName);
    if (ResMgr::RefuseUnsafe(name))
        return false;
    const auto* finished = m_FinishedAssetBundles.find(name);
    if (!finished)
        return false;
    (*finished)->SetRef((*finished)->Ref() + 1);
    return true;
}

bool ABManager::UnRefAB(std::string_view rawName) {
    const std::string name = lowerCase(rawName);
    if (ResMgr::RefuseUnsafe(name))
        return false;
    const auto* finished = m_FinishedAssetBundles.find(name);
    if (!finished)
        return false;
    (*finished)->SetRef((*finished)->Ref() - 1);
    return true;
}

void ABManager::Dump() const {
    logInfo("=========== finish ab ===========");
    for (const auto& [name, record] : m_FinishedAssetBundles)
        logInfo(platform::logValue(name));
    logInfo("=========== loaded ab ===========");
    for (const auto& [name, record] : m_LoadedAssetBundles) {
        // Zero elapsed time asks for the state without ageing the record.
        const bool alive = record->TickAlived(0.0f);
        logInfo(platform::logValue(name) + "  ref = " + std::to_string(record->Ref()) +
                " alived = " + (alive ? "True" : "False"));
    }
    logInfo("=========== deps ab ===========");
    for (const auto& [name, deps] : m_Dependencies) {
        std::string line = platform::logValue(name) + "  deps : ";
        for (std::size_t i = 0; i < deps.size(); ++i) {
            if (i)
                line += ",";
            line += platform::logValue(deps[i]);
        }
        logInfo(line);
    }
}

int ABManager::usedCount(std::string_view name) const {
    auto it = m_ABUsedCount.find(std::string(name));
    return it == m_ABUsedCount.end() ? 0 : it->second;
}

const std::int16_t* ABManager::lifeOf(std::string_view name) const {
    return m_ABLifeType.find(name);
}

// Looks through all loaded bundles, including those still waiting for dependencies, and skips
// failed ones, whose bundle is null. A bundle that lists the name but yields no scene asset does
// not stop the search.
std::optional<platform::SceneManager::Document> ABManager::sceneDocument(
    const std::string& sceneName) const {
    for (const auto& [name, record] : m_LoadedAssetBundles) {
        platform::AssetBundle* bundle = record->bundle();
        if (!bundle || !bundle->contains(sceneName))
            continue;
        auto scene = bundle->loadAsset<platform::SceneAsset>(sceneName);
        if (scene)
            return platform::SceneManager::Document{std::string(scene->json()), bundle};
    }
    return std::nullopt;
}

void ABManager::Awake() {
    // The source captures a handle rather than this, so a call after the manager is gone finds
    // nothing instead of reading a dead object.
    Handle<ABManager> self(this);
    m_sceneSource = platform::SceneManager::shared().addDocumentSource(
        [self](const std::string& scene) -> std::optional<platform::SceneManager::Document> {
            if (!self)
                return std::nullopt;
            return self->sceneDocument(scene);
        });
}

void ABManager::OnDestroy() {
    platform::SceneManager::shared().removeSource(m_sceneSource);
    // Active is cleared only if it still points here, so destroying another instance leaves the
    // active manager in place.
    if (Active.get() == this)
        Active.reset();
}

}  // namespace keel
