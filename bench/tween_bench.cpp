// The tween engine's frame cost: 10,000 running float tweens stepped per
// frame (each writes its value through a setter), and 1,000 path tweens.
// The "allocs/step" counter counts heap allocations made inside the timed
// steps; it is 0 when stepping allocates nothing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_engine.h"

namespace {
std::atomic<std::size_t> allocations{0};
}  // namespace

// The replaced operator new takes its memory from malloc, so free is its match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace keel::platform {
namespace {

constexpr double kFrame = 1.0 / 64;

void reportAllocations(benchmark::State& state, std::size_t before) {
    const std::size_t made = allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

void FloatTweens(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    auto engine = TweenEngine::detached();
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        float* out = &values[i];
        engine->to(0.0f, 1.0f, 1.0 + static_cast<double>(i % 7) / 8, [out](float v) { *out = v; })
            .setLoops(-1, LoopType::Yoyo)
            .setEase(static_cast<Ease>(i % kEaseCount));
    }
    engine->step(kFrame, kFrame);  // every tween started
    const std::size_t before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        engine->step(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    reportAllocations(state, before);
    state.counters["tweens/s"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(FloatTweens)->Arg(10000);

void PathTweens(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    World world;
    TweenEngine& engine = TweenEngine::of(world);
    PathOptions options;
    options.lookAhead = 0.01f;
    for (int i = 0; i < count; ++i) {
        SceneObject& object = world.createObject("p");
        const auto f = static_cast<float>(i);
        engine.localPath(object, {{f, 10, 0}, {f + 10, 10, 5}, {f + 20, 0, 0}}, 2.0, options)
            .setEase(Ease::Linear)
            .setLoops(-1, LoopType::Yoyo);
    }
    engine.step(kFrame, kFrame);
    const std::size_t before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state)
        engine.step(kFrame, kFrame);
    reportAllocations(state, before);
}
BENCHMARK(PathTweens)->Arg(1000);

}  // namespace
}  // namespace keel::platform
