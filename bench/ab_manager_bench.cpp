// Frame cost of the bundle manager with many finished bundles, and the time
// to load many small bundles with dependencies.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bundles/ab_manager.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/bundle/download_cache.h"
#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/scene/world.h"
#include "storage/res_mgr.h"

namespace {

using namespace keel;
namespace fs = std::filesystem;

class Host : public platform::Component {};

std::string bundleName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "b%05d", i);
    return name;
}

// A packaged folder of count small bundles; bundle i depends on bundle i / 2.
class Content {
public:
    explicit Content(int count)
        : root_(fs::temp_directory_path() / ("keel-bench-" + std::to_string(count))) {
        fs::remove_all(root_);
        folders_.packaged = (root_ / "packaged").string();
        folders_.persistent = (root_ / "persistent").string();
        folders_.data = (root_ / "data").string();
        fs::create_directories(folders_.packaged);
        std::vector<platform::ManifestEntry> entries;
        for (int i = 0; i < count; ++i) {
            platform::BundleWriter writer(bundleName(i));
            writer.add("assets/x.bytes", platform::AssetType::Text, std::string_view("payload"));
            platform::Bytes bytes = writer.build();
            platform::replaceFileAtomically(folders_.packaged + "/" + bundleName(i), bytes);
            std::vector<std::string> deps;
            if (i > 0)
                deps.push_back(bundleName(i / 2));
            entries.push_back({bundleName(i), platform::contentHash(bytes), deps});
        }
        platform::replaceFileAtomically(
            folders_.packaged + "/YecnWbxwWwSby",
            ResMgr::encodeByte(platform::buildManifestBundle("ab", entries), -1));
    }
    ~Content() { fs::remove_all(root_); }
    const platform::AppFolders& folders() const { return folders_; }

private:
    fs::path root_;
    platform::AppFolders folders_;
};

// A world with a started manager on the content, using the file route.
class Session {
public:
    explicit Session(const Content& content) {
        platform::AppFolders::current() = content.folders();
        ResMgr::Reset();
        ResMgr::SetRoots(content.folders());
        world_.startTask(host_, ABManager::Init(false));
        while (!ABManager::Active || !ABManager::Active->Manifest())
            world_.step(0.016);
        manager().setLoadUseWWW(false);
        LoadedAB::StayTime = 1e9f;
    }
    ABManager& manager() { return *ABManager::Active; }
    platform::World& world() { return world_; }

    // Loads every bundle and makes it finished.
    void loadAll(int count) {
        for (int i = 0; i < count; ++i)
            manager().LoadAssetBundle(bundleName(i));
        int finished = 0;
        while (finished < count) {
            world_.step(0.016);
            finished = 0;
            for (int i = 0; i < count; ++i)
                finished += manager().GetFinishedAB(bundleName(i)) ? 1 : 0;
        }
    }

private:
    platform::World world_;
    Host& host_ = world_.createObject("host").addComponent<Host>();
};

void BM_FrameWithFinishedBundles(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Content content(count);
    Session session(content);
    session.loadAll(count);
    for (auto _ : state)
        session.world().step(0.016);
    state.SetComplexityN(count);
}
BENCHMARK(BM_FrameWithFinishedBundles)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_Load1000BundlesWithDependencies(benchmark::State& state) {
    constexpr int kCount = 1000;
    Content content(kCount);
    for (auto _ : state) {
        Session session(content);
        session.loadAll(kCount);
        state.PauseTiming();
        session.manager().UnLoadAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load1000BundlesWithDependencies)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
