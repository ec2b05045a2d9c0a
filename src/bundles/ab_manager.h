#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bundles/ab_load_operation.h"
#include "bundles/loaded_ab.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/bundle/download_cache.h"
#include "platform/containers/ordered_map.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/scene_manager.h"
#include "platform/task/task.h"
#include "storage/res_mgr.h"

namespace keel {

// A bundle life table in enumeration order: 1 = resident, 0 = unloaded when
// its stay time has run out; other values are ignored.
using ABLifeTable = std::vector<std::pair<std::string, std::int16_t>>;

// Owns every asset bundle: loads bundles with their dependencies by one of
// three routes, collects ended loads into records, hands out finished
// bundles, steps the load operations, and gives bundles up by stay time, life
// value and cache limits. One instance, on its own persistent scene object.
class ABManager : public platform::Component {
public:
    using FailureHook = std::function<void(const std::string& name, const std::string& reason)>;

    static inline platform::Handle<ABManager> Active;
    static constexpr std::string_view manifest = ResMgr::savedManifestFile;
    static constexpr std::string_view manifest_streaming = ResMgr::packagedManifestFile;

    std::string typeName() const override { return "ABManager"; }

    // Creates the manager once and loads the manifest; nothing when one exists.
    static platform::Task Init(bool useMemory);
    platform::Task LoadManifest();

    platform::Handle<platform::BundleManifest> Manifest() const { return m_AssetBundleManifest; }
    void setManifest(platform::Handle<platform::BundleManifest> manifest) {
        m_AssetBundleManifest = manifest;
    }
    bool LoadUseWWW() const { return m_LoadUseWWW; }
    void setLoadUseWWW(bool value) { m_LoadUseWWW = value; }
    bool memoryLoad() const { return m_memoryLoad; }
    void setMemoryLoad(bool value) { m_memoryLoad = value; }

    // Loading.
    void LoadAssetBundle(const std::string& name);
    bool LoadAssetBundleInternal(const std::string& name);
    void LoadDependencies(const std::string& name);
    std::shared_ptr<LoadedAB> GetFinishedAB(const std::string& name);
    platform::Handle<platform::AssetBundle> GetABSync(std::string_view name);
    void UnLoadAll();
    static void UpdateManifest(platform::Handle<platform::BundleManifest> manifest);

    // Load operations.
    std::shared_ptr<ABLoadAssetOperation> LoadAssetAsync(std::string_view bundle, std::string asset,
                                                         platform::AssetType type);
    std::shared_ptr<ABLoadSceneOperation> LoadSceneAsync(std::string_view bundle, std::string scene,
                                                         bool isAdditive = false);

    // Release policy and settings.
    bool UnloadAssetBundle(LoadedAB& record);
    void UnloadDependencies(const std::string& name);
    void ReleaseCache();
    void SetCache(int maxCacheCount, int releaseCacheNum);
    void SetStayTime(float seconds) { LoadedAB::StayTime = seconds; }
    void SetUnload(std::string_view name, bool mode, bool includeDeps = true);
    bool IsPreloadDone() const { return m_preloadDone; }
    void SetABLife(const ABLifeTable* dic, bool preload = true);
    // True when the bundle was finished and its count changed.
    bool RefAB(std::string_view name);
    bool UnRefAB(std::string_view name);
    void Dump() const;

    FailureHook onLoadFailed;

    // Read access for tests, benchmarks and diagnostics.
    const platform::OrderedMap<std::shared_ptr<LoadedAB>>& loaded() const {
        return m_LoadedAssetBundles;
    }
    const platform::OrderedMap<std::shared_ptr<LoadedAB>>& finished() const {
        return m_FinishedAssetBundles;
    }
    int usedCount(std::string_view name) const;
    const std::int16_t* lifeOf(std::string_view name) const;
    bool isLoading(std::string_view name) const;
    std::size_t operationCount() const { return m_InProgressOperations.size(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Failure {
        std::string name;
        std::string reason;
    };

    void finishDownloads();
    void finishFileLoads();
    void recordLoaded(const std::string& name, std::unique_ptr<platform::AssetBundle> bundle);
    void recordFailed(const std::string& name, std::string reason);
    void reportFailures();
    void stepOperations();
    void tickFinished();
    void releaseForced();
    void releaseExpiredCache();
    void releaseOne(const std::shared_ptr<LoadedAB>& record);
    bool dependenciesLoaded(const std::string& name);
    platform::Task _Preload(std::vector<std::string> names, std::shared_ptr<int> pending);
    platform::Task PreLoadAsync(std::string name, std::shared_ptr<int> pending);
    void endPreload(const std::shared_ptr<int>& pending);
    std::optional<platform::SceneManager::Document> sceneDocument(
        const std::string& sceneName) const;
    std::string urlFor(const std::string& name) const;
    std::string filePathFor(const std::string& name) const;

    platform::Handle<platform::BundleManifest> m_AssetBundleManifest;
    platform::OrderedMap<std::unique_ptr<platform::CachedBundleRequest>> m_DownloadingWWWs;
    platform::OrderedMap<std::unique_ptr<platform::BundleCreateRequest>> m_LoadingFiles;
    bool m_LoadUseWWW = true;
    platform::OrderedMap<std::shared_ptr<LoadedAB>> m_LoadedAssetBundles;
    platform::OrderedMap<std::shared_ptr<LoadedAB>> m_FinishedAssetBundles;
    std::unordered_map<std::string, int> m_ABUsedCount;
    int m_maxCacheCount = 30;
    int m_releaseCacheNum = 15;
    platform::OrderedMap<std::int16_t> m_ABLifeType;
    platform::OrderedMap<std::vector<std::string>> m_Dependencies;
    std::vector<std::shared_ptr<ABLoadOperation>> m_InProgressOperations;
    bool m_preloadDone = true;
    // How many bundles the running preload still waits for; none at rest.
    std::shared_ptr<int> m_preloadPending;
    std::vector<std::shared_ptr<LoadedAB>> m_retainAB;
    std::vector<std::shared_ptr<LoadedAB>> m_releaseAB;
    std::vector<std::shared_ptr<LoadedAB>> m_forceReleaseAB;
    std::vector<std::string> m_keysToRemove;
    std::vector<Failure> m_failures;
    bool m_memoryLoad = false;
    int m_sceneSource = 0;
};

}  // namespace keel
