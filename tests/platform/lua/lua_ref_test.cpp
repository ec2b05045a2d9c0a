/*
 * Checks the handles by which C++ keeps and calls Lua values: function and table references,
 * tables of handlers bound by name, and tables kept by a plain object's Lua object. Scripts hand
 * values over through the Host library, which stores them in the Refs fixture; the tests then call
 * them from C++ and look at results, errors and lifetimes. A call through a dead handle or a
 * missing handler is skipped, which is neither a result nor a failure.
 */
#include "lua_fixture.h"
#include "platform/log/log.h"
#include "platform/lua/bound_table.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/object_bound_table.h"

namespace keel::platform {
namespace {

class Thing : public Object {};

class Refs : public testing::LuaFixture {
protected:
    Refs() {
        ClassBinder<Thing>(vm.classes(), "Thing");
        LibraryBinder(vm.classes(), "Host")
            .function("hold", [this](LuaFunctionRef f) { held = std::move(f); })
            .function("holdTable", [this](LuaTableRef t) { table = std::move(t); })
            .function("callBack", [](const LuaFunctionRef& f) {
                // Inside a script's call: the handler's error reaches that script.
                return f.callOrThrow(3).number.value_or(-1);
            });
    }

    // These handles belong to the derived fixture, so they are destroyed before the VM in its base
    // class.
    LuaFunctionRef held;
    LuaTableRef table;
    Thing thing;
};

TEST_F(Refs, CallsPassEveryKindOfArgumentAndTakeOneResult) {
    run(R"(Host.hold(function(b, n, s, bytes, obj, t)
              return table.concat({tostring(b), n, s, bytes.Length, tostring(obj == T), t.k}, ',')
           end))");
    // T is set after the function was made but before it is called, which is enough because Lua
    // looks globals up at the call. The comparison with obj shows that the same C++ object arrives
    // equal both times.
    setGlobal("T", thing);
    run("Host.holdTable({k = 'v'})");
    ASSERT_TRUE(held.alive());
    LuaCallResult r = held.call(true, 2.5, "x", ByteArray(4), thing, table);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.text, "true,2.5,x,4,true,v");

    run("Host.hold(function(a, b) return a * b end)");
    EXPECT_EQ(held.call(6, 7).number, 42);
    run("Host.hold(function() end)");
    r = held.call();
    EXPECT_TRUE(r.ok());
    // A function without a return value succeeds with neither a number nor a text.
    EXPECT_FALSE(r.number || r.text);
}

TEST_F(Refs, ErrorsComeBackAsTextOrAreLogged) {
    CapturingLogSink log;
    run("Host.hold(function() error('handler failed') end)");
    const LuaCallResult r = held.call();
    EXPECT_TRUE(r.failed());
    EXPECT_NE(r.error.find("handler failed"), std::string::npos);
    EXPECT_NE(r.error.find("stack traceback"), std::string::npos);

    // The failure is reported as false and goes to the log, traceback included in neither check
    // here.
    EXPECT_FALSE(held.callOrLog());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("handler failed"), std::string::npos);
}

// callBack passes 3, so the handlers give 3 * 2 = 6 and 3 + 1 = 4. A failing handler raises its
// error in the calling script through callOrThrow.
TEST_F(Refs, ErrorsInsideAScriptsCallReachThatScript) {
    EXPECT_EQ(number("return Host.callBack(function(n) return n * 2 end)"), 6);
    EXPECT_NE(errorOf("Host.callBack(function(n) error('inner ' .. n) end)").find("inner 3"),
              std::string::npos);
    // Also from a coroutine: the callback runs on the VM's main state.
    EXPECT_EQ(number("return coroutine.wrap(function() "
                     "return Host.callBack(function(n) return n + 1 end) end)()"),
              4);
}

// The calling script gets the handler's own message, which it may compare or
// show; the stack the handler failed on goes to the log.
TEST_F(Refs, AScriptGetsTheHandlersMessageAndTheLogGetsItsTraceback) {
    scripts["handlers.lua"] = "return function(n)\n  error('inner ' .. n)\nend";
    run("inner = dofile('handlers.lua')");
    const struct {
        const char* handler;
        const char* message;
    } rows[] = {
        {"inner", "handlers.lua:2: inner 3"},
        {"function() error('bare', 0) end", "bare"},
        {"function() error('two\\nlines', 0) end", "two\nlines"},
        {"function() error(debug.traceback('own trace', 1), 0) end", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.handler);
        CapturingLogSink log;
        const std::string error = errorOf(std::string("Host.callBack(") + row.handler + ")");
        if (row.message) {
            EXPECT_EQ(error, row.message);
        } else {
            // A message that holds a traceback of its own keeps it whole.
            EXPECT_EQ(error.rfind("own trace\nstack traceback:", 0), 0u) << error;
        }
        ASSERT_EQ(log.errors().size(), 1u);
        const std::string line = log.errors()[0];
        // The log line starts with exactly what the script received, followed by the traceback.
        EXPECT_EQ(line.rfind(error + "\nstack traceback:", 0), 0u) << line;
    }
    // No traceback, no log line: a handler's error that is no text.
    CapturingLogSink log;
    EXPECT_EQ(errorOf("Host.callBack(function() error({}) end)"),
              "(error object is a table value)");
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(Refs, HandlesDieWithReleaseAndWithTheirVm) {
    run("Host.hold(function() return 1 end) Host.holdTable({})");
    // A copy is a handle of its own: releasing held leaves it alive, and only disposing of the VM
    // ends it.
    LuaFunctionRef copy = held;
    held.release();
    EXPECT_FALSE(held.alive());
    EXPECT_TRUE(held.call().skipped());
    EXPECT_TRUE(copy.alive());

    vm.dispose();
    EXPECT_FALSE(copy.alive());
    EXPECT_FALSE(table.alive());
    EXPECT_TRUE(copy.call().skipped());
    EXPECT_TRUE(copy.callOrLog());  // skipped is no failure
}

TEST(RefsWithoutTheirVm, OutliveTheVmObjectSafely) {
    auto vm = std::make_unique<LuaVm>();
    vm->runString("function f() return 1 end");
    LuaFunctionRef f = vm->globalFunction("f");
    ASSERT_EQ(f.call().number, 1);
    // Destroys the VM while f still refers to it; the handle must notice this without touching the
    // freed object.
    vm.reset();
    EXPECT_FALSE(f.alive());
    EXPECT_TRUE(f.call().skipped());
}

class BoundTables : public Refs {
protected:
    BoundTables() {
        // OnA is inherited through the metatable, OnB is the table's own, and OnC is present but
        // holds a number.
        run(R"(
            local Base = {}
            Base.__index = Base
            function Base:OnA(x) self.got = 'A' .. x end
            handler = setmetatable({ OnB = function(self, y) self.got = 'B' .. y end, OnC = 5 }, Base)
            Host.holdTable(handler))");
    }
};

TEST_F(BoundTables, HandlersAreLookedUpOnceWithOrdinaryIndexing) {
    // Handlers are called by their position in this list: 0 is OnA, 3 is the absent OnD.
    BoundTable bound(table, {"OnA", "OnB", "OnC", "OnD"});
    EXPECT_TRUE(bound.has(0));  // inherited through the metatable
    EXPECT_TRUE(bound.has(1));
    EXPECT_FALSE(bound.has(2));  // not a function
    EXPECT_FALSE(bound.has(3));

    EXPECT_TRUE(bound.call(0, "1").ok());
    EXPECT_EQ(text("return handler.got"), "A1");
    // The binding keeps the function it found when it was built, so the replacement is not called
    // and the result is still B2.
    run("handler.OnB = function(self) self.got = 'replaced' end");
    EXPECT_TRUE(bound.call(1, "2").ok());
    EXPECT_EQ(text("return handler.got"), "B2");
    EXPECT_TRUE(bound.call(3).skipped());
}

TEST_F(BoundTables, ALookupThatRaisesFailsTheBinding) {
    run("Host.holdTable(setmetatable({}, { __index = function() error('no lookups') end }))");
    // An error raised by __index surfaces as a LuaError from the constructor, unlike a name that
    // is simply absent.
    EXPECT_THROW(BoundTable(table, {"OnA"}), LuaError);
}

TEST_F(BoundTables, ADeadTableCountsAsAbsent) {
    BoundTable bound(table, {"OnA"});
    BoundTable unbound(LuaTableRef(), {"OnA"});
    EXPECT_FALSE(unbound.bound());
    EXPECT_TRUE(unbound.call(0, "x").skipped());

    vm.dispose();
    EXPECT_FALSE(bound.bound());
    EXPECT_FALSE(bound.has(0));
    EXPECT_TRUE(bound.call(0, "x").skipped());
}

// A plain object that keeps its handler table in its own Lua object, and
// counts its instances.
class Listener {
public:
    static inline int alive = 0;
    Listener() { ++alive; }
    ~Listener() { --alive; }
    // Copies would bypass the counting constructor yet still run the destructor, which would upset
    // the count.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void Bind(const KeptTable& table) { events.bind(table, {"OnHear"}); }
    // Passes 2 to OnHear; -1 stands for a skipped call or a result that is no number.
    double hear() const { return events.callOrThrow(0, 2).number.value_or(-1); }

    ObjectBoundTable events;
};

class ObjectBoundTables : public Refs {
protected:
    ObjectBoundTables() {
        ClassBinder<Listener>(vm.classes(), "Listener")
            .constructor(construct<Listener>())
            .method<&Listener::Bind>("Bind")
            .method<&Listener::hear>("hear");
        // Widget derives from Object, unlike Listener, so binding a table from its method has to
        // be refused.
        ClassBinder<Widget>(vm.classes(), "Widget")
            .method("Bind", [](Widget&, const KeptTable& table) {
                ObjectBoundTable events;
                events.bind(table, {"OnHear"});
            });
    }
    // Runs before the base class destroys the VM, so a test must have let go of its listeners by
    // then, through a collection, a dispose or the end of its own scope.
    ~ObjectBoundTables() override { EXPECT_EQ(Listener::alive, 0); }

    class Widget : public Object {};
};

TEST_F(ObjectBoundTables, HandlersAreCalledWithTheTableWhileTheObjectLives) {
    // No script variable holds the handler table, so it outlives the two collections only through
    // the binding. OnHear then gives 2 * 21 = 42.
    run(R"(
        listener = Listener.New()
        local Base = { OnHear = function(self, n) return n * self.factor end }
        listener:Bind(setmetatable({ factor = 21 }, { __index = Base }))
        collectgarbage() collectgarbage()
    )");
    EXPECT_EQ(number("return listener:hear()"), 42);
    run("listener:Bind({})");
    EXPECT_EQ(number("return listener:hear()"), -1) << "no handler: skipped";
    EXPECT_NE(errorOf("listener:Bind(5)").find("table expected, got number"), std::string::npos);
    run("listener = nil collectgarbage()");
}

TEST_F(ObjectBoundTables, AnObjectItsHandlersHoldIsCollectedWithThem) {
    // The listener keeps the events table, and the table and its function refer back to the
    // listener. Such a cycle can be collected only if the binding does not anchor the table from
    // outside it.
    run(R"(
        local listener = Listener.New()
        local events = { me = listener }
        function events.OnHear(self, n) return listener and n end
        listener:Bind(events)
    )");
    ASSERT_EQ(Listener::alive, 1);
    run("collectgarbage()");
    EXPECT_EQ(Listener::alive, 0);
}

TEST_F(ObjectBoundTables, OnlyPlainObjectsKeepTables) {
    Widget widget;
    setGlobal("widget", widget);
    EXPECT_EQ(errorOf("widget:Bind({})"), "a bound table is kept by a plain object's Lua object");
}

TEST_F(ObjectBoundTables, ABindingOfADisposedVmIsSkipped) {
    // Shared with C++, so the listener outlives the disposed VM and its binding can still be
    // asked.
    auto listener = std::make_shared<Listener>();
    setGlobal("listener", listener);
    run("listener:Bind({ OnHear = function() return 1 end })");
    EXPECT_TRUE(listener->events.bound());
    vm.dispose();
    EXPECT_FALSE(listener->events.bound());
    EXPECT_EQ(listener->hear(), -1);
}

}  // namespace
}  // namespace keel::platform
