// What the binding layer costs per Lua call, shape by shape: each bound member
// against a hand-written lua_CFunction doing the same C++ work, reached by the
// same Lua call shape, with a self check of the same strength.
//
// The hand-written side is what a careful author writes by hand: a static
// function is a C function in a plain table field; an object's metatable has
// __index set to its method table itself (a plain table, no C __index); a C
// __index / __newindex only for the class with a property, whose __index
// looks up its methods and then the property. Every function checks its
// argument count and types, and its self: a userdata of the right size with
// the class's tag and a live object.
//
// The bound side mirrors it: a class of methods only, an engine class of
// methods only, and a class with methods and a property. Each is bound in the
// ways the code base binds its classes: captureless lambdas, and functions
// and fields fixed at compile time (method<&T::Add>, variable<&T::value>);
// fields are also bound by member pointers given at run time
// (.variable("value", &T::value)), which the binder takes for variables only.
// Each form is one row per shape, paired with its own hand-written run.
//
// Rounds alternate which side of a pair runs first (ABBA). At the end each
// row prints the median of its per-round ratios (bound / hand-written, CPU
// time per call) and their p25..p75 spread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"

namespace {

using namespace keel::platform;

constexpr int kCallsPerRun = 10000;
constexpr int kRounds = 8;

// ---- the C++ work both sides do ---------------------------------------------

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

// One class per binding form, so that each has a class table of its own:
// one of methods only, and one with a property too.
struct LambdaCounter : Counter {};
struct FixedCounter : Counter {};
struct LambdaProperties : Counter {};
struct FixedProperties : Counter {};
struct PointerProperties : Counter {};

// An engine object (held by weak id) doing the same work.
struct EngineCounter : Object {
    double total = 0;
    void Add(double n) { total += n; }
};
struct LambdaEngineCounter : EngineCounter {};
struct FixedEngineCounter : EngineCounter {};

// ---- the hand-written classes ------------------------------------------------

int fail(lua_State* L, const char* message) {
    lua_pushstring(L, message);
    return lua_error(L);
}

struct RawBox {
    static constexpr std::uint64_t kTag = 0x526177436f756e74ull;

    std::uint64_t tag = kTag;
    std::shared_ptr<Counter> owner;
};

struct RawEngineBox {
    static constexpr std::uint64_t kTag = 0x526177456e67696eull;

    std::uint64_t tag = kTag;
    ObjectId id;
};

char rawMetatableKey;

template <class Box>
Box* rawBox(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) < sizeof(Box))
        return nullptr;
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    return box->tag == Box::kTag ? box : nullptr;
}

Counter* rawSelf(lua_State* L) {
    RawBox* box = rawBox<RawBox>(L);
    return box ? box->owner.get() : nullptr;
}

EngineCounter* rawEngineSelf(lua_State* L) {
    RawEngineBox* box = rawBox<RawEngineBox>(L);
    // The tag says the object was made as an EngineCounter; the table says
    // whether it still lives.
    Object* object = box ? ObjectTable::shared().find(box->id) : nullptr;
    return static_cast<EngineCounter*>(object);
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

int rawEngineAdd(lua_State* L) {
    EngineCounter* self = rawEngineSelf(L);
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
    if (RawBox* box = rawBox<RawBox>(L)) {
        box->~RawBox();
        box->tag = 0;
    }
    return 0;
}

bool isValueKey(lua_State* L, int index) {
    std::size_t length = 0;
    const char* key = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : "";
    return std::string_view(key, length) == "value";
}

// The property class's __index (upvalue 1: its methods) and __newindex:
// methods, and the property "value".
int rawGetValue(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);
    Counter* self = rawSelf(L);
    if (!self)
        return fail(L, "bad self");
    if (!isValueKey(L, 2)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushnumber(L, self->value);
    return 1;
}

int rawSetValue(lua_State* L) {
    Counter* self = rawSelf(L);
    if (!self || !isValueKey(L, 2) || lua_type(L, 3) != LUA_TNUMBER)
        return fail(L, "cannot set this on a RawCounter");
    self->value = lua_tonumber(L, 3);
    return 0;
}

void setFunctions(lua_State* L, int table, std::initializer_list<luaL_Reg> functions) {
    for (const luaL_Reg& function : functions) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, table, function.name);
    }
}

// A metatable whose __index is itself, stored under the global name.
int newMethodTable(lua_State* L, const char* global) {
    lua_newtable(L);
    const int table = lua_gettop(L);
    lua_pushvalue(L, table);
    lua_setfield(L, table, "__index");
    lua_pushvalue(L, table);
    lua_setglobal(L, global);
    return table;
}

void registerRawClasses(lua_State* L) {
    const int counter = newMethodTable(L, "RawCounter");
    setFunctions(L, counter,
                 {{"Twice", rawTwice},
                  {"New", rawNew},
                  {"Add", rawAdd},
                  {"SetName", rawSetName},
                  {"Name", rawName},
                  {"Values", rawValues},
                  {"__gc", rawCollect}});
    lua_pushlightuserdata(L, &rawMetatableKey);
    lua_pushvalue(L, counter);
    lua_rawset(L, LUA_REGISTRYINDEX);

    const int engine = newMethodTable(L, "RawEngineCounter");
    setFunctions(L, engine, {{"Add", rawEngineAdd}});

    lua_newtable(L);
    const int properties = lua_gettop(L);
    setFunctions(L, properties, {{"__newindex", rawSetValue}, {"__gc", rawCollect}});
    lua_newtable(L);
    setFunctions(L, lua_gettop(L), {{"Add", rawAdd}});
    lua_pushcclosure(L, rawGetValue, 1);
    lua_setfield(L, properties, "__index");
    lua_setglobal(L, "RawProperties");
    lua_settop(L, 0);
}

// Globals: raw (methods), rawEngine, rawProperties.
void makeRawObjects(lua_State* L, EngineCounter& engineObject) {
    new (lua_newuserdata(L, sizeof(RawBox))) RawBox{RawBox::kTag, std::make_shared<Counter>()};
    lua_getglobal(L, "RawCounter");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "raw");

    new (lua_newuserdata(L, sizeof(RawBox))) RawBox{RawBox::kTag, std::make_shared<Counter>()};
    lua_getglobal(L, "RawProperties");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "rawProperties");

    new (lua_newuserdata(L, sizeof(RawEngineBox)))
        RawEngineBox{RawEngineBox::kTag, engineObject.objectId()};
    lua_getglobal(L, "RawEngineCounter");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "rawEngine");
}

// ---- the bound classes ---------------------------------------------------------

template <class T>
T* theEngineCounter() {
    static T object;
    return &object;
}

void bindLambdas(ClassRegistry& classes) {
    using T = LambdaCounter;
    ClassBinder<T>(classes, "LambdaCounter")
        .constructor([] { return NewObject<T>{std::make_shared<T>()}; })
        .staticFunction("Twice", [](double n) { return Counter::Twice(n); })
        .method("Add", [](T& self, double n) { self.Add(n); })
        .method("SetName", [](T& self, const std::string& text) { self.SetName(text); })
        .method("Name", [](T& self) { return self.Name(); })
        .method("Values", [](T& self) { return self.Values(); });
    using P = LambdaProperties;
    ClassBinder<P>(classes, "LambdaProperties")
        .constructor([] { return NewObject<P>{std::make_shared<P>()}; })
        .method("Add", [](P& self, double n) { self.Add(n); })
        .variable(
            "value", [](P& self) { return self.value; },
            [](P& self, double value) { self.value = value; });
    using E = LambdaEngineCounter;
    ClassBinder<E>(classes, "LambdaEngineCounter")
        .staticFunction("The", [] { return theEngineCounter<E>(); })
        .method("Add", [](E& self, double n) { self.Add(n); });
}

void bindFixed(ClassRegistry& classes) {
    using T = FixedCounter;
    ClassBinder<T>(classes, "FixedCounter")
        .constructor(construct<T>())
        .staticFunction<&Counter::Twice>("Twice")
        .method<&T::Add>("Add")
        .method<&T::SetName>("SetName")
        .method<&T::Name>("Name")
        .method<&T::Values>("Values");
    using P = FixedProperties;
    ClassBinder<P>(classes, "FixedProperties")
        .constructor(construct<P>())
        .method<&P::Add>("Add")
        .variable<&P::value>("value");
    using E = FixedEngineCounter;
    ClassBinder<E>(classes, "FixedEngineCounter")
        .staticFunction<&theEngineCounter<E>>("The")
        .method<&E::Add>("Add");
}

void bindPointers(ClassRegistry& classes) {
    using P = PointerProperties;
    ClassBinder<P>(classes, "PointerProperties")
        .constructor(construct<P>())
        .variable("value", &P::value);
}

// ---- shapes ---------------------------------------------------------------------

struct Shape {
    const char* name;
    const char* body;       // Lua loop body; C is the class, c an object, i the index
    const char* rawClass;   // the hand-written side's C
    const char* rawObject;  // and c
    const char* boundKind;  // the bound class: "Counter", "EngineCounter" or "Properties"
    bool field = false;     // reaches a variable (which a run-time pointer can bind)
};

constexpr Shape kShapes[] = {
    {"static call", "n = n + C.Twice(i)", "RawCounter", "raw", "Counter"},
    {"method", "c:Add(i)", "RawCounter", "raw", "Counter"},
    {"engine-object method", "c:Add(i)", "RawEngineCounter", "rawEngine", "EngineCounter"},
    {"method, class with a property", "c:Add(i)", "RawCounter", "rawProperties", "Properties"},
    {"property get", "n = n + c.value", "RawCounter", "rawProperties", "Properties", true},
    {"property set", "c.value = i", "RawCounter", "rawProperties", "Properties", true},
    {"string argument", "c:SetName(s)", "RawCounter", "raw", "Counter"},
    {"string result", "local r = c:Name()", "RawCounter", "raw", "Counter"},
    {"table result", "local r = c:Values()", "RawCounter", "raw", "Counter"},
    {"New and collect", "local r = C.New()", "RawCounter", "raw", "Counter"},
};

constexpr const char* kForms[] = {"lambda", "fixed", "pointer"};

bool hasForm(const Shape& shape, std::string_view form) {
    return form != "pointer" || shape.field;
}

class Bench {
public:
    Bench() {
        bindLambdas(vm_.classes());
        bindFixed(vm_.classes());
        bindPointers(vm_.classes());
        registerRawClasses(vm_.state());
        makeRawObjects(vm_.state(), rawEngineObject_);
        for (const char* form : {"lambda", "fixed"}) {
            const std::string prefix =
                std::string(1, static_cast<char>(form[0] - 'a' + 'A')) + std::string(form + 1);
            vm_.runString(std::string(form) + "Counter = " + prefix + "Counter.New() " + form +
                          "Properties = " + prefix + "Properties.New() " + form +
                          "EngineCounter = " + prefix + "EngineCounter.The()");
        }
        vm_.runString("pointerProperties = PointerProperties.New()");
    }

    // A function running the shape's body kCallsPerRun times on one side;
    // form is null for the hand-written side.
    LuaFunctionRef loop(const Shape& shape, const char* form) {
        std::string cls = shape.rawClass;
        std::string object = shape.rawObject;
        if (form) {
            const std::string prefix =
                std::string(1, static_cast<char>(form[0] - 'a' + 'A')) + std::string(form + 1);
            cls = prefix + shape.boundKind;
            object = std::string(form) + shape.boundKind;
        }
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
    EngineCounter rawEngineObject_;
};

Bench& bench() {
    static Bench instance;
    return instance;
}

void runLoop(benchmark::State& state, const Shape* shape, const char* form) {
    const LuaFunctionRef fn = bench().loop(*shape, form);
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

// Iterations per run: about 20 to 40 ms each on a current machine.
benchmark::IterationCount iterationsFor(const Shape& shape) {
    return std::string_view(shape.name) == "New and collect" ? 30 : 100;
}

std::string rowName(const Shape& shape, const char* form) {
    return std::string(shape.name) + " [" + form + "]";
}

// Run names: "<bound|raw>/<row>/round:<n>".
std::string runName(const std::string& row, bool bound, int round) {
    return std::string(bound ? "bound/" : "raw/") + row + "/round:" + std::to_string(round);
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const double at = p * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

// Collects each run's CPU time per call and prints, per row, the median of
// the per-round ratios with their p25..p75 spread.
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
            const std::size_t roundAt = name.find("/round:");
            const std::string row = name.substr(start, roundAt - start);
            const int round = std::stoi(name.substr(roundAt + 7));
            const double perCall = run.GetAdjustedCPUTime() * 1000.0 /
                                   static_cast<double>(kCallsPerRun);  // ns (runs are timed in us)
            Pair& pair = rows_[row][round];
            (bound ? pair.bound : pair.raw) = perCall;
        }
    }

    void printRatios() const {
        std::printf("\n%-38s %10s %10s %8s %16s\n", "shape [binding form]", "bound ns", "raw ns",
                    "ratio", "p25..p75");
        for (const Shape& shape : kShapes) {
            for (const char* form : kForms) {
                auto row = rows_.find(rowName(shape, form));
                if (row != rows_.end())
                    printRow(row->first, row->second);
            }
        }
    }

private:
    struct Pair {
        double bound = 0;
        double raw = 0;
    };

    static void printRow(const std::string& name, const std::map<int, Pair>& rounds) {
        std::vector<double> ratios, bound, raw;
        for (const auto& [round, pair] : rounds) {
            if (pair.bound <= 0 || pair.raw <= 0)
                continue;
            ratios.push_back(pair.bound / pair.raw);
            bound.push_back(pair.bound);
            raw.push_back(pair.raw);
        }
        if (ratios.empty())
            return;
        std::printf("%-38s %10.1f %10.1f %7.2fx %7.2fx..%.2fx\n", name.c_str(),
                    percentile(bound, 0.5), percentile(raw, 0.5), percentile(ratios, 0.5),
                    percentile(ratios, 0.25), percentile(ratios, 0.75));
    }

    std::map<std::string, std::map<int, Pair>> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    for (int round = 1; round <= kRounds; ++round) {
        const bool boundFirst = round % 4 == 1 || round % 4 == 0;  // ABBA
        for (const Shape& shape : kShapes) {
            for (const char* form : kForms) {
                if (!hasForm(shape, form))
                    continue;
                const std::string row = rowName(shape, form);
                for (const bool bound : {boundFirst, !boundFirst}) {
                    benchmark::RegisterBenchmark(runName(row, bound, round).c_str(), runLoop,
                                                 &shape, bound ? form : nullptr)
                        ->Iterations(iterationsFor(shape))
                        ->Unit(benchmark::kMicrosecond);
                }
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
