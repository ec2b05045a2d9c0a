// The hot-update downloader against `curl --parallel --parallel-max 6`: both
// fetch the same 200 bundles of 64 KiB from one loopback HTTP server (the
// tests' server, one connection per request for both) into a fresh folder
// under $TMPDIR, followed by `sync`. The downloader runs in a world whose
// frames follow each other without pause, so the time is its own cost (one
// curl multi step and one download step per frame) and not a frame rate. It
// writes every bundle durably (flushed, renamed into place) and rewrites the
// downloaded version table after each one, as a run does. After the runs the
// program prints the ratio of the mean times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bundles/ab_manager.h"
#include "child_run.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/bundle/hash128.h"
#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/scene/world.h"
#include "storage/res_mgr.h"
#include "storage/update_dowload.h"
#include "support/http_test_server.h"

namespace {

namespace fs = std::filesystem;
using keel::platform::Bytes;

constexpr int kBundles = 200;
constexpr std::size_t kBundleBytes = 64 * 1024;
constexpr int kMaxFrames = 10'000'000;

Bytes filler(std::uint64_t seed, std::size_t size) {
    Bytes bytes(size);
    for (std::uint8_t& b : bytes) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        b = static_cast<std::uint8_t>(seed >> 56);
    }
    return bytes;
}

// Seconds a program took to its end; throws unless it exits with 0.
double runChild(const std::vector<std::string>& command) {
    return keel::bench::runChild(command).seconds;
}

class Host : public keel::platform::Component {};

// The server's folder with the bundles and the manifest bundle "ab", made
// once for every benchmark of the run.
class Workspace {
public:
    static Workspace& shared() {
        static Workspace workspace;
        return workspace;
    }
    ~Workspace() {
        server.stop();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // An empty folder for one run; earlier writes are flushed before timing.
    fs::path freshOutput() {
        std::error_code ec;
        fs::remove_all(root_ / "out", ec);
        fs::create_directories(root_ / "out");
        runChild({"sync"});
        return root_ / "out";
    }

    std::vector<std::string> names;
    keel::test::HttpTestServer server;
    double curlSeconds = 0;
    double downloaderSeconds = 0;

private:
    Workspace()
        : root_(fs::temp_directory_path() / ("keel-update-bench-" + std::to_string(::getpid()))) {
        const fs::path remote = root_ / "remote";
        fs::create_directories(remote / "bundles");
        std::vector<keel::platform::ManifestEntry> entries;
        for (int i = 0; i < kBundles; ++i) {
            const std::string name = "bundles/b" + std::to_string(i);
            const Bytes bytes = filler(static_cast<std::uint64_t>(i) + 1, kBundleBytes);
            if (!keel::platform::replaceFileAtomically((remote / name).string(), bytes))
                throw std::runtime_error("cannot write " + name);
            entries.push_back({name, keel::platform::contentHash(bytes), {}});
            names.push_back(name);
        }
        const Bytes manifest = keel::platform::buildManifestBundle("ab", entries);
        if (!keel::platform::replaceFileAtomically((remote / "ab").string(), manifest))
            throw std::runtime_error("cannot write the manifest");
        server.serveFolder(remote.string());
    }

    fs::path root_;
};

void BM_CurlParallelThenSync(benchmark::State& state) {
    Workspace& workspace = Workspace::shared();
    double total = 0;
    double syncTotal = 0;
    for (auto _ : state) {
        const fs::path out = workspace.freshOutput();
        std::vector<std::string> command{"curl",           "--silent", "--no-progress-meter",
                                         "--show-error",   "--fail",   "--parallel",
                                         "--parallel-max", "6",        "--create-dirs"};
        for (const std::string& name : workspace.names) {
            command.push_back("-o");
            command.push_back((out / name).string());
            command.push_back(workspace.server.url("/" + name));
        }
        const double fetch = runChild(command);
        const double sync = runChild({"sync"});
        state.SetIterationTime(fetch + sync);
        total += fetch + sync;
        syncTotal += sync;
    }
    workspace.curlSeconds = total / static_cast<double>(state.iterations());
    state.counters["sync_ms"] = syncTotal * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CurlParallelThenSync)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DownloaderThenSync(benchmark::State& state) {
    Workspace& workspace = Workspace::shared();
    double total = 0;
    double syncTotal = 0;
    for (auto _ : state) {
        const fs::path out = workspace.freshOutput();
        keel::platform::AppFolders folders;
        folders.packaged = (out / "packaged").string();
        folders.persistent = out.string();
        keel::ResMgr::Reset();
        keel::ResMgr::SetRoots(folders);
        keel::platform::World world;
        Host& host = world.createObject("host").addComponent<Host>();
        keel::UpdateDowload downloader{&keel::ABManager::UpdateManifest};
        bool ended = false;
        const auto start = std::chrono::steady_clock::now();
        world.startTask(host, [](keel::platform::Task run, bool& done) -> keel::platform::Task {
            co_await std::move(run);
            done = true;
        }(downloader.StartDowload(workspace.server.baseUrl(), 0), ended));
        for (int frame = 0; frame < kMaxFrames && !ended; ++frame) {
            world.step(0.001);
            downloader.Update();
        }
        if (!ended || downloader.m_finishCount != kBundles)
            throw std::runtime_error("the update run did not end");
        const double fetch =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double sync = runChild({"sync"});
        state.SetIterationTime(fetch + sync);
        total += fetch + sync;
        syncTotal += sync;
    }
    workspace.downloaderSeconds = total / static_cast<double>(state.iterations());
    state.counters["sync_ms"] = syncTotal * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DownloaderThenSync)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Workspace& workspace = Workspace::shared();
    if (workspace.curlSeconds > 0 && workspace.downloaderSeconds > 0) {
        std::printf(
            "downloader / (curl --parallel-max 6 + sync): %.2fx (%.0f ms against %.0f ms)\n",
            workspace.downloaderSeconds / workspace.curlSeconds, workspace.downloaderSeconds * 1e3,
            workspace.curlSeconds * 1e3);
    }
    return 0;
}
