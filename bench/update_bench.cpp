// The hot-update downloader against `curl --parallel --parallel-max 6`: both
// fetch the same 200 bundles of 64 KiB from nginx on loopback (started by the
// benchmark with a config of its own, see nginx_server.h) into a fresh folder
// under $TMPDIR, each followed by `sync`.
//
// BM_UpdateAgainstCurl runs the two sides in pairs, alternating which goes
// first (curl first, then the downloader first, and so on), after one
// untimed warm-up of each. Its reported time is the downloader's; the program
// prints each pair's ratio downloader / curl and the median of the per-pair
// ratios with their 25th to 75th percentile. Here the downloader runs in a
// world whose frames follow each other without pause, so its time is its own
// cost (one curl multi step and one download step per frame) and not a frame
// rate. It writes every bundle durably (flushed before it is renamed into
// place) and records it in the downloaded version table, as a run does.
//
// BM_DownloaderAtFrameRate/30 and /60 step the same run at a real frame
// rate, sleeping to each frame boundary, as a game drives it: with six
// request slots, each freed slot filled in the next step, the frame rate
// bounds how fast many small bundles arrive. It prints the time, the frames
// and the frames each bundle held its slot.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bundles/ab_manager.h"
#include "child_run.h"
#include "nginx_server.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/bundle/hash128.h"
#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/scene/world.h"
#include "storage/res_mgr.h"
#include "storage/update_dowload.h"

namespace {

namespace fs = std::filesystem;
using keel::platform::Bytes;
using Clock = std::chrono::steady_clock;

constexpr int kBundles = 200;
constexpr std::size_t kBundleBytes = 64 * 1024;
constexpr int kPairs = 8;
constexpr int kMaxFrames = 10'000'000;

Bytes filler(std::uint64_t seed, std::size_t size) {
    Bytes bytes(size);
    for (std::uint8_t& b : bytes) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        b = static_cast<std::uint8_t>(seed >> 56);
    }
    return bytes;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One timed run of either side.
struct Run {
    double fetch = 0;  // to the last file in place (the downloader: to the run's end)
    double sync = 0;   // the `sync` after it
    int frames = 0;    // the downloader's frames
    double total() const { return fetch + sync; }
};

class Host : public keel::platform::Component {};

// The bench's temp folder: the server's files, nginx's own folder and the
// output of each run; removed at the end.
class TempRoot {
public:
    TempRoot()
        : path_(fs::temp_directory_path() / ("keel-update-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~TempRoot() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The update server's folder with the bundles and the manifest bundle "ab",
// made once for every benchmark of the run.
fs::path publish(const fs::path& remote, std::vector<std::string>& names) {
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
    return remote;
}

class Workspace {
public:
    static Workspace& shared() {
        static Workspace workspace;
        return workspace;
    }

    // A new empty folder for one run; earlier writes are flushed before
    // timing. Earlier runs' folders stay until the end: on ext4 without a
    // journal a file name freed in the last 30 s makes every new file look
    // further for a free one, which would move both sides' times with the
    // runs before them.
    fs::path freshOutput() {
        const fs::path out = root_.path() / ("out-" + std::to_string(++runs_));
        fs::create_directories(out);
        keel::bench::runChild({"sync"});
        return out;
    }

    const std::vector<std::string>& names() const { return names_; }
    std::string baseUrl() const { return server_.baseUrl(); }

private:
    Workspace() : server_(root_.path() / "nginx", publish(root_.path() / "remote", names_)) {}

    TempRoot root_;  // first: it outlives the server that serves from it
    std::vector<std::string> names_;
    int runs_ = 0;
    keel::bench::NginxServer server_;
};

Run runCurl(Workspace& workspace) {
    const fs::path out = workspace.freshOutput();
    std::vector<std::string> command{"curl",           "--silent", "--no-progress-meter",
                                     "--show-error",   "--fail",   "--parallel",
                                     "--parallel-max", "6",        "--create-dirs"};
    for (const std::string& name : workspace.names()) {
        command.push_back("-o");
        command.push_back((out / name).string());
        command.push_back(workspace.baseUrl() + "/" + name);
    }
    Run run;
    run.fetch = keel::bench::runChild(command).seconds;
    run.sync = keel::bench::runChild({"sync"}).seconds;
    return run;
}

// One update run, its frames following each other at once (fps 0) or at fps
// frames per second. The process keeps its connections to the server between
// runs, as a game's does; six loopback connects cost well below a millisecond.
Run runDownloader(Workspace& workspace, int fps) {
    const fs::path out = workspace.freshOutput();
    keel::platform::AppFolders folders;
    folders.packaged = (out / "packaged").string();
    folders.persistent = out.string();
    keel::ResMgr::Reset();
    keel::ResMgr::SetRoots(folders);
    keel::platform::World world;
    Host& host = world.createObject("host").addComponent<Host>();
    keel::UpdateDowload downloader{&keel::ABManager::UpdateManifest};
    const double dt = fps > 0 ? 1.0 / fps : 0.001;
    const auto frameLength = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(fps > 0 ? 1.0 / fps : 0.0));
    bool ended = false;
    Run run;
    const auto start = Clock::now();
    world.startTask(host, [](keel::platform::Task task, bool& done) -> keel::platform::Task {
        co_await std::move(task);
        done = true;
    }(downloader.StartDowload(workspace.baseUrl(), 0), ended));
    for (auto boundary = start; run.frames < kMaxFrames && !ended; ++run.frames) {
        world.step(dt);
        downloader.Update();
        if (fps > 0) {
            boundary += frameLength;
            std::this_thread::sleep_until(boundary);
        }
    }
    run.fetch = seconds(Clock::now() - start);
    if (!ended || downloader.m_finishCount != kBundles || !downloader.runError().empty())
        throw std::runtime_error("the update run did not complete: " + downloader.runError());
    run.sync = keel::bench::runChild({"sync"}).seconds;
    return run;
}

struct Pair {
    bool curlFirst = true;
    Run curl;
    Run downloader;
    double ratio() const { return downloader.total() / curl.total(); }
};
std::vector<Pair> pairs;
std::map<int, std::vector<Run>> pacedRuns;  // by frame rate

void BM_UpdateAgainstCurl(benchmark::State& state) {
    try {
        Workspace& workspace = Workspace::shared();
        runCurl(workspace);  // warm-up: page cache, nginx's open files, both programs' code
        runDownloader(workspace, 0);
        for (auto _ : state) {
            Pair pair;
            pair.curlFirst = pairs.size() % 2 == 0;
            if (pair.curlFirst) {
                pair.curl = runCurl(workspace);
                pair.downloader = runDownloader(workspace, 0);
            } else {
                pair.downloader = runDownloader(workspace, 0);
                pair.curl = runCurl(workspace);
            }
            state.SetIterationTime(pair.downloader.total());
            pairs.push_back(pair);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_UpdateAgainstCurl)->Iterations(kPairs)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DownloaderAtFrameRate(benchmark::State& state) {
    const int fps = static_cast<int>(state.range(0));
    try {
        Workspace& workspace = Workspace::shared();
        for (auto _ : state) {
            const Run run = runDownloader(workspace, fps);
            state.SetIterationTime(run.total());
            state.counters["frames"] = run.frames;
            pacedRuns[fps].push_back(run);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_DownloaderAtFrameRate)
    ->Arg(30)
    ->Arg(60)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The p-th quantile (0 to 1) of values, interpolated between neighbours.
double quantile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const double at = p * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(at));
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

void reportPairs() {
    if (pairs.empty())
        return;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        std::printf(
            "pair %zu (%s first): curl %.1f ms (sync %.1f), downloader %.1f ms (sync %.1f): "
            "%.2fx\n",
            i + 1, p.curlFirst ? "curl" : "downloader", p.curl.total() * 1e3, p.curl.sync * 1e3,
            p.downloader.total() * 1e3, p.downloader.sync * 1e3, p.ratio());
        ratios.push_back(p.ratio());
    }
    std::printf(
        "downloader / (curl --parallel-max 6 + sync): median %.2fx over %zu pairs "
        "(p25..p75 %.2fx..%.2fx)\n",
        quantile(ratios, 0.5), ratios.size(), quantile(ratios, 0.25), quantile(ratios, 0.75));
}

void reportFrameRates() {
    for (const auto& [fps, runs] : pacedRuns) {
        std::vector<double> times;
        std::vector<double> frames;
        for (const Run& run : runs) {
            times.push_back(run.total());
            frames.push_back(run.frames);
        }
        const double medianFrames = quantile(frames, 0.5);
        // Each bundle holds one of the six slots from the step that fills it
        // to the step that frees it, and the slot is filled again one step later.
        const double slotFrames = medianFrames * keel::UpdateDowload::maxWWWCount / kBundles;
        std::printf(
            "at %d fps: median %.0f ms, %.0f frames (%.2f frames per bundle per slot, "
            "%.1f bundles per second)\n",
            fps, quantile(times, 0.5) * 1e3, medianFrames, slotFrames,
            kBundles / quantile(times, 0.5));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportPairs();
    reportFrameRates();
    return 0;
}
