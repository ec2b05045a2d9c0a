// Time from the start of a player run on the packed sample to its Main: the
// first scene, the resource start-up, the start scene, the script bundle and
// the VM, stepped as fast as frames go (no real-time sleeping).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/log/log.h"
#include "sdk_bridge/lua_sdk.h"
#include "startup/app_runner.h"
#include "storage/res_mgr.h"

namespace {

class MainSeen : public keel::platform::LogSink {
public:
    long seen = 0;
    void write(const keel::platform::LogLine& line) override {
        if (line.text.find("Main(") == std::string::npos)
            return;
        ++seen;
        keel::AppRunner::requestStop();
    }
};

void BM_StartToMain(benchmark::State& state) {
    const std::string content = std::string(KEEL_BINARY_DIR) + "/sample/content";
    const std::string data = (std::filesystem::temp_directory_path() / "keel-boot-bench").string();
    MainSeen sink;
    keel::platform::Log::engine().addSink(&sink);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        keel::AppRunner::stopRequested().store(false);
        // Each run is a fresh process as far as the framework's statics go.
        keel::ResMgr::Reset();
        keel::LuaSdk::Active.reset();
        state.ResumeTiming();
        keel::AppOptions options{content, data, 1000, 60, false};
        benchmark::DoNotOptimize(keel::AppRunner(options).run());
    }
    keel::platform::Log::engine().removeSink(&sink);
    std::filesystem::remove_all(data);
    state.counters["reached_main"] =
        static_cast<double>(sink.seen) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartToMain)->Unit(benchmark::kMillisecond);

}  // namespace
