// What the binding layer costs per Lua call, shape by shape: each bound member
// against a hand-written lua_CFunction doing the same C++ work, reached by the
// same Lua call shape, with a self check of the same strength.
//
// The hand-written side is the class RawCounter: a plain table of C functions
// (RawCounter.Twice, RawCounter.New) that is also the metatable of its
// objects; their __index is a C function that finds methods in that table and
// answers the property "value", their __newindex sets it, their __gc frees the
// object. Every function checks its argument count and types, and its self:
// a userdata of RawCounter's size, with RawCounter's mark and a live object.
//
// Both sides run in one process, pair after pair, several rounds; at the end
// the ratio bound / hand-written of each shape's fastest round (CPU time per
// call, so that a busy machine disturbs it less) is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"

namespace {

using namespace keel::platform;

constexpr int kCallsPerRun = 10000;
constexpr int kRounds = 7;

// The C++ work both sides do.
struct Counter {
    double total = 0;
    double value = 0;
    std::string name = "a counter with a longer name";

    void Add(double n) { total += n; }
    static double Twice(double n) { return n * 2; }
    void SetName(const std::string& text) { name = text; }
    std::string Name() const { return name; }
    std::vector<double> Values() const { return {total, value, 1.0, 2.0}; }
};

// ---- the hand-written class -------------------------------------------------

struct RawBox {
    static constexpr std::uint64_t kMark = 0x526177436f756e74ull;

    std::uint64_t mark = kMark;
    std::shared_ptr<Counter> owner;
};

char rawMetatableKey;

int fail(lua_State* L, const char* message) {
    lua_pushstring(L, message);
    return lua_error(L);
}

Counter* rawSelf(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) < sizeof(RawBox))
        return nullptr;
    auto* box = static_cast<RawBox*>(lua_touserdata(L, 1));
    return box->mark == RawBox::kMark ? box->owner.get() : nullptr;
}

int rawTwice(lua_State* L) {
    if (lua_gettop(L) != 1)
        return fail(L, "wrong number of arguments");
    if (lua_type(L, 1) != LUA_TNUMBER)
        return fail(L, "number expected");
    lua_pushnumber(L, Counter::Twice(lua_tonumber(L, 1)));
    return 1;
}

int rawAdd(lua_State* L) {
    Counter* self = rawSelf(L);
    if (lua_gettop(L) != 2 || !self || lua_type(L, 2) != LUA_TNUMBER)
        return fail(L, "bad arguments to Add");
    self->Add(lua_tonumber(L, 2));
    return 0;
}

int rawSetName(lua_State* L) {
    Counter* self = rawSelf(L);
    if (lua_gettop(L) != 2 || !self || lua_type(L, 2) != LUA_TSTRING)
        return fail(L, "bad arguments to SetName");
    std::size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    self->SetName(std::string(text, length));
    return 0;
}

int rawName(lua_State* L) {
    Counter* self = rawSelf(L);
    if (lua_gettop(L) != 1 || !self)
        return fail(L, "bad arguments to Name");
    const std::string name = self->Name();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int rawValues(lua_State* L) {
    Counter* self = rawSelf(L);
    if (lua_gettop(L) != 1 || !self)
        return fail(L, "bad arguments to Values");
    const std::vector<double> values = self->Values();
    lua_createtable(L, static_cast<int>(values.size()), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        lua_pushnumber(L, values[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int rawNew(lua_State* L) {
    if (lua_gettop(L) != 0)
        return fail(L, "wrong number of arguments");
    auto* box = new (lua_newuserdata(L, sizeof(RawBox))) RawBox();
    lua_pushlightuserdata(L, &rawMetatableKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, -2);
    box->owner = std::make_shared<Counter>();
    return 1;
}

int rawCollect(lua_State* L) {
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_objlen(L, 1) >= sizeof(RawBox)) {
        auto* box = static_cast<RawBox*>(lua_touserdata(L, 1));
        if (box->mark == RawBox::kMark) {
            box->~RawBox();
            box->mark = 0;
        }
    }
    return 0;
}

bool isValueKey(lua_State* L, int index) {
    std::size_t length = 0;
    const char* key = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : "";
    return std::string_view(key, length) == "value";
}

// __index: methods from the class table (upvalue 1), else the property.
int rawIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);
    if (!isValueKey(L, 2)) {
        lua_pushnil(L);
        return 1;
    }
    Counter* self = rawSelf(L);
    if (!self)
        return fail(L, "bad self");
    lua_pushnumber(L, self->value);
    return 1;
}

int rawNewIndex(lua_State* L) {
    Counter* self = rawSelf(L);
    if (!self || !isValueKey(L, 2) || lua_type(L, 3) != LUA_TNUMBER)
        return fail(L, "cannot set this on a RawCounter");
    self->value = lua_tonumber(L, 3);
    return 0;
}

void registerRawCounter(lua_State* L) {
    lua_newtable(L);
    const int table = lua_gettop(L);
    const luaL_Reg functions[] = {
        {"Twice", rawTwice},         {"New", rawNew},     {"Add", rawAdd},
        {"SetName", rawSetName},     {"Name", rawName},   {"Values", rawValues},
        {"__newindex", rawNewIndex}, {"__gc", rawCollect}};
    for (const luaL_Reg& function : functions) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, table, function.name);
    }
    lua_pushvalue(L, table);
    lua_pushcclosure(L, rawIndex, 1);
    lua_setfield(L, table, "__index");
    lua_pushlightuserdata(L, &rawMetatableKey);
    lua_pushvalue(L, table);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_setglobal(L, "RawCounter");
}

// ---- the bound class --------------------------------------------------------

void registerBoundCounter(ClassRegistry& classes) {
    ClassBinder<Counter>(classes, "Counter")
        .constructor(construct<Counter>())
        .staticFunction<&Counter::Twice>("Twice")
        .method<&Counter::Add>("Add")
        .method<&Counter::SetName>("SetName")
        .method<&Counter::Name>("Name")
        .method<&Counter::Values>("Values")
        .variable<&Counter::value>("value");
}

// ---- shapes -----------------------------------------------------------------

struct Shape {
    const char* name;
    const char* body;  // Lua loop body; C is the class, c an object, i the index
};

constexpr Shape kShapes[] = {
    {"static call", "n = n + C.Twice(i)"},         {"method on a userdata", "c:Add(i)"},
    {"property get", "n = n + c.value"},           {"property set", "c.value = i"},
    {"passing a string", "c:SetName(s)"},          {"returning a string", "local r = c:Name()"},
    {"returning a table", "local r = c:Values()"}, {"New and collect", "local r = C.New()"},
};

class Bench {
public:
    Bench() {
        registerBoundCounter(vm_.classes());
        registerRawCounter(vm_.state());
        vm_.runString("bound = Counter.New() raw = RawCounter.New()");
    }

    // A function running the shape's body kCallsPerRun times on one side.
    LuaFunctionRef loop(const Shape& shape, bool bound) {
        const std::string cls = bound ? "Counter" : "RawCounter";
        const std::string object = bound ? "bound" : "raw";
        const std::string code = "local C, c = " + cls + ", " + object +
                                 " local s = 'a string passed in' return function() local n = 0 "
                                 "for i = 1, " +
                                 std::to_string(kCallsPerRun) + " do " + shape.body +
                                 " end return n end";
        vm_.runString("made = (function() " + code + " end)()");
        return vm_.globalFunction("made");
    }

private:
    LuaVm vm_;
};

Bench& bench() {
    static Bench instance;
    return instance;
}

void runLoop(benchmark::State& state, const Shape* shape, bool bound) {
    const LuaFunctionRef fn = bench().loop(*shape, bound);
    for (auto _ : state) {
        LuaCallResult result = fn.call();
        if (!result.ok()) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

std::string runName(const Shape& shape, bool bound, int round) {
    return std::string(bound ? "bound/" : "raw/") + shape.name + "/round:" + std::to_string(round);
}

// Collects each run's time per call and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            const bool bound = name.rfind("bound/", 0) == 0;
            const std::size_t start = name.find('/') + 1;
            const std::string shape = name.substr(start, name.find("/round:") - start);
            const double perCall = run.GetAdjustedCPUTime() * 1000.0 /
                                   static_cast<double>(kCallsPerRun);  // ns (runs are timed in us)
            double& best = bound ? bestBound_[shape] : bestRaw_[shape];
            best = best == 0 ? perCall : std::min(best, perCall);
        }
    }

    void printRatios() const {
        std::printf("\n%-24s %12s %12s %8s\n", "shape", "bound ns", "raw ns", "ratio");
        for (const Shape& shape : kShapes) {
            auto bound = bestBound_.find(shape.name);
            auto raw = bestRaw_.find(shape.name);
            if (bound == bestBound_.end() || raw == bestRaw_.end())
                continue;
            std::printf("%-24s %12.1f %12.1f %7.2fx\n", shape.name, bound->second, raw->second,
                        bound->second / raw->second);
        }
    }

private:
    std::map<std::string, double> bestBound_;
    std::map<std::string, double> bestRaw_;
};

}  // namespace

int main(int argc, char** argv) {
    for (int round = 1; round <= kRounds; ++round) {
        for (const Shape& shape : kShapes) {
            for (const bool bound : {true, false}) {
                benchmark::RegisterBenchmark(runName(shape, bound, round).c_str(), runLoop, &shape,
                                             bound)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
