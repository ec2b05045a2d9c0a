// `keel-pack build` of a large synthetic source against the plainest way to
// put the same bytes on disk durably: `cp -r` of the source followed by
// `sync`. Both run as child processes on the same source in one temp folder
// (under $TMPDIR), each into a fresh output folder; keel-pack's peak memory
// is its child's maximum resident set. After the runs the program prints the
// ratio of the mean times and the peak memory against the largest bundle.
//
// The source: 2,000 scripts of 10 KiB in lua/ (half of them in scrambled
// folders) and 200 bundle folders of 20 files of 64 KiB each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScripts = 2000;
constexpr std::size_t kScriptBytes = 10 * 1024;
constexpr int kBundles = 200;
constexpr int kFilesPerBundle = 20;
constexpr std::size_t kBundleFileBytes = 64 * 1024;

// Bytes that no file system or cache can shortcut: a fixed pseudo-random stream.
class Filler {
public:
    std::string next(std::size_t size) {
        std::string text(size, '\0');
        for (char& c : text) {
            state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
            c = static_cast<char>(state_ >> 56);
        }
        return text;
    }

private:
    std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// A script of `size` bytes that compiles, as keel-pack requires: the filler
// in a long comment, with no ']' that could end it early.
std::string scriptOf(Filler& filler, std::size_t size) {
    const std::string open = "--[==[", close = "]==]";
    std::string body = filler.next(size - open.size() - close.size());
    for (char& c : body) {
        if (c == ']')
            c = '[';
    }
    return open + body + close;
}

void makeSource(const fs::path& source) {
    Filler filler;
    for (int i = 0; i < kScripts; ++i) {
        const char* folder = i % 2 == 0 ? "x_logic" : "game";
        writeFile(source / "lua" / folder / ("part" + std::to_string(i % 20)) /
                      ("script" + std::to_string(i) + ".lua"),
                  scriptOf(filler, kScriptBytes));
    }
    for (int b = 0; b < kBundles; ++b) {
        const fs::path bundle = source / "bundles" / ("bundle" + std::to_string(b));
        writeFile(bundle / "content.json", "{}");
        for (int f = 0; f < kFilesPerBundle; ++f)
            writeFile(bundle / ("data" + std::to_string(f) + ".bytes"),
                      filler.next(kBundleFileBytes));
    }
}

using keel::bench::ChildRun;
using keel::bench::runChild;

// The source, made once for every benchmark of the run.
class Workspace {
public:
    static Workspace& shared() {
        static Workspace workspace;
        return workspace;
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    const fs::path& source() const { return source_; }
    fs::path freshOutput() const {
        std::error_code ec;
        fs::remove_all(root_ / "out", ec);
        runChild({"sync"});  // the removal's and earlier runs' writes stay out of the next timing
        return root_ / "out";
    }

    double copySeconds = 0;
    double packSeconds = 0;
    long packPeakKiB = 0;

private:
    Workspace()
        : root_(fs::temp_directory_path() / ("keel-pack-bench-" + std::to_string(::getpid()))),
          source_(root_ / "source") {
        makeSource(source_);
    }

    fs::path root_;
    fs::path source_;
};

void BM_CopyTreeThenSync(benchmark::State& state) {
    Workspace& workspace = Workspace::shared();
    double total = 0;
    for (auto _ : state) {
        const fs::path out = workspace.freshOutput();
        const ChildRun copy = runChild({"cp", "-r", workspace.source().string(), out.string()});
        const ChildRun sync = runChild({"sync"});
        state.SetIterationTime(copy.seconds + sync.seconds);
        total += copy.seconds + sync.seconds;
    }
    workspace.copySeconds = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CopyTreeThenSync)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeelPackBuild(benchmark::State& state) {
    Workspace& workspace = Workspace::shared();
    const std::string keelPack = std::string(KEEL_BINARY_DIR) + "/apps/pack/keel-pack";
    double total = 0;
    long peak = 0;
    for (auto _ : state) {
        const fs::path out = workspace.freshOutput();
        const ChildRun run =
            runChild({keelPack, "build", workspace.source().string(), out.string()});
        state.SetIterationTime(run.seconds);
        total += run.seconds;
        peak = std::max(peak, run.maxResidentKiB);
    }
    workspace.packSeconds = total / static_cast<double>(state.iterations());
    workspace.packPeakKiB = peak;
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_KeelPackBuild)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Workspace& workspace = Workspace::shared();
    const double contentMiB =
        (kScripts * kScriptBytes + double(kBundles) * kFilesPerBundle * kBundleFileBytes) /
        (1024.0 * 1024.0);
    const double largestBundleMiB =
        std::max(kScripts * kScriptBytes, kFilesPerBundle * kBundleFileBytes) / (1024.0 * 1024.0);
    if (workspace.copySeconds > 0 && workspace.packSeconds > 0) {
        std::printf("keel-pack build / (cp -r + sync): %.2fx (%.0f ms against %.0f ms)\n",
                    workspace.packSeconds / workspace.copySeconds, workspace.packSeconds * 1e3,
                    workspace.copySeconds * 1e3);
    }
    if (workspace.packPeakKiB > 0) {
        std::printf(
            "keel-pack peak memory: %.1f MiB for %.0f MiB of content "
            "(largest bundle %.1f MiB)\n",
            static_cast<double>(workspace.packPeakKiB) / 1024.0, contentMiB, largestBundleMiB);
    }
    return 0;
}
