// A Lua call into a registered static function and into an instance method,
// against a hand-written lua_CFunction doing the same work. Compare the
// per-call times of the pairs (the ratio is what the binding layer costs).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"

namespace {

using namespace keel::platform;

constexpr int kCallsPerRun = 10000;

struct Counter {
    double total = 0;
    void Add(double n) { total += n; }
    static double Twice(double n) { return n * 2; }
};

int rawTwice(lua_State* L) {
    lua_pushnumber(L, luaL_checknumber(L, 1) * 2);
    return 1;
}

int rawAdd(lua_State* L) {
    auto* counter = static_cast<Counter*>(lua_touserdata(L, lua_upvalueindex(1)));
    counter->total += luaL_checknumber(L, 2);
    return 0;
}

class Fixture {
public:
    Fixture() {
        ClassBinder<Counter>(vm_.classes(), "Counter")
            .constructor(construct<Counter>())
            .method("Add", &Counter::Add)
            .staticFunction("Twice", &Counter::Twice);
        lua_State* L = vm_.state();
        lua_pushcfunction(L, rawTwice);
        lua_setglobal(L, "rawTwice");
        lua_pushlightuserdata(L, &raw_);
        lua_pushcclosure(L, rawAdd, 1);
        lua_setglobal(L, "rawAdd");
        vm_.runString("counter = Counter.New() rawObject = {} add = counter.Add");
    }
    void run(benchmark::State& state, const std::string& body) {
        const std::string code = "local n = 0 for i = 1, " + std::to_string(kCallsPerRun) + " do " +
                                 body + " end return n";
        auto chunk = vm_.runString("return function() " + code + " end");
        vm_.runString("bench = (function() " + code + " end)");
        auto fn = vm_.globalFunction("bench");
        for (auto _ : state) {
            auto result = fn.call();
            benchmark::DoNotOptimize(result);
        }
        state.SetItemsProcessed(state.iterations() * kCallsPerRun);
    }

private:
    LuaVm vm_;
    Counter raw_;
};

void BM_StaticRegistered(benchmark::State& state) {
    Fixture().run(state, "n = n + Counter.Twice(i)");
}
void BM_StaticHandWritten(benchmark::State& state) {
    Fixture().run(state, "n = n + rawTwice(i)");
}
void BM_InstanceRegistered(benchmark::State& state) {
    Fixture().run(state, "counter:Add(i)");
}
void BM_InstanceHandWritten(benchmark::State& state) {
    Fixture().run(state, "rawAdd(rawObject, i)");
}

BENCHMARK(BM_StaticRegistered);
BENCHMARK(BM_StaticHandWritten);
BENCHMARK(BM_InstanceRegistered);
BENCHMARK(BM_InstanceHandWritten);

// The method looked up once: what the call itself costs without the lookup.
void BM_InstanceLookedUpOnce(benchmark::State& state) {
    Fixture().run(state, "add(counter, i)");
}
BENCHMARK(BM_InstanceLookedUpOnce);

}  // namespace
