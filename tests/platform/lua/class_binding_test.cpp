/*
 * Exercises the layer that exposes C++ classes and functions to Lua, by running scripts and
 * comparing results and exact error texts. BindingTest covers objects that C++ owns, whose
 * userdata can outlive them. PlainObjects covers objects shared with Lua through shared_ptr, with
 * destroyedCounters showing when they die. GrowingClasses adds members to registered classes while
 * an object is already in Lua. In each fixture a base class is bound before the class that names
 * it, and objects are handed to Lua after their classes are bound.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lua_fixture.h"
#include "platform/core/byte_array.h"
#include "platform/lua/lua_class.h"

namespace keel::platform {
namespace {

class Widget : public Object {
public:
    std::string name = "w";
    std::string Describe() const { return "widget " + name; }
};

class Speaker : public Widget {
public:
    // Static state outlives a single test, so the fixture's destructor clears this pointer before
    // it can refer to a dead speaker.
    static inline Speaker* Active = nullptr;
    // A test that changes this must put 4 back, since the dispatcher test reads that value.
    static inline int channels = 4;

    bool enableMusic = true;
    int volume = 5;
    std::vector<std::string> calls;

    void Stop() { calls.push_back("Stop"); }
    void Play(const std::string& clip, bool loop, double fade) {
        // std::to_string prints six decimals, so 0.5 becomes "0.500000" and is cut to "0.5".
        // Play("a", true, 0.5) is logged as "a/loop/0.5".
        calls.push_back(clip + (loop ? "/loop/" : "/once/") + std::to_string(fade).substr(0, 3));
    }
    // The what() text of this exception is expected to reach the script as the Lua error message.
    void Fail() { throw std::runtime_error("speaker broke"); }
};

class BindingTest : public testing::LuaFixture {
protected:
    BindingTest() {
        ClassBinder<Widget>(vm.classes(), "Widget")
            .method<&Widget::Describe>("Describe")
            .variable("name", &Widget::name)
            .toText([](const Widget& w) { return "Widget " + w.name; });
        ClassBinder<Speaker>(vm.classes(), "Speaker")
            .base<Widget>()
            .method<&Speaker::Stop>("Stop")
            .method("Play",
                    overloads([](Speaker& s, const std::string& clip) { s.Play(clip, true, 0.5); },
                              [](Speaker& s, const std::string& clip, bool loop) {
                                  // The shorter forms supply what they leave out: this one fixes
                                  // the fade at 0.5, and the one above also fixes loop at true.
                                  s.Play(clip, loop, 0.5);
                              },
                              [](Speaker& s, const std::string& clip, bool loop, double fade) {
                                  s.Play(clip, loop, fade);
                              }))
            .method("Pick", overloads([](Speaker&, double) { return "number"; },
                                      [](Speaker&, const std::string&) { return "text"; },
                                      [](Speaker&, const ByteArray&) { return "bytes"; }))
            .method("Concat",
                    [](Speaker&, const std::string& a, const std::string& b) { return a + b; })
            .method<&Speaker::Fail>("Fail")
            .variable("enableMusic", &Speaker::enableMusic)
            .readOnly("volume", &Speaker::volume)
            .staticVariable("channels", &Speaker::channels)
            .staticReadOnly("maxChannels", [] { return 16; })
            .staticVariable(
                "Active", [] { return Speaker::Active; }, [](Speaker* s) { Speaker::Active = s; });
        // isNull takes a pointer, so it can receive a destroyed object as null; speakerOnly takes
        // a reference and needs a live Speaker.
        LibraryBinder(vm.classes(), "Probe")
            .function("isNull", [](Widget* w) { return w == nullptr; })
            .function("speakerOnly", [](Speaker& s) { return s.volume; });

        setGlobal("s", speaker);
        setGlobal("w", widget);
        setGlobal("Bytes", ByteArray(2));
    }
    ~BindingTest() override { Speaker::Active = nullptr; }

    // Both objects belong to the fixture and are destroyed before the base fixture's VM, so Lua
    // only ever borrows them.
    Speaker speaker;
    Widget widget;
};

struct Row {
    const char* expression;
    const char* result;  // the value as text, or the error text
};

TEST_F(BindingTest, OneDispatcherChoosesFormsAndNamesFailures) {
    // Argument counts and positions include self: s:Stop(1) passes two values, and the second
    // string of Concat is argument #3. A method with one form names the wrong count or argument,
    // while an overloaded one reports only that no form fits.
    const Row rows[] = {
        {"s:Pick(1)", "number"},
        {"s:Pick('x')", "text"},  // a string also fits a byte array: the order decides
        {"s:Pick(Bytes)", "bytes"},
        {"s:Pick(true)", "invalid arguments to method: Speaker.Pick"},
        {"s:Pick()", "invalid arguments to method: Speaker.Pick"},
        {"s:Play()", "invalid arguments to method: Speaker.Play"},
        {"s:Play(1)", "invalid arguments to method: Speaker.Play"},
        {"s:Play('a', 'yes')", "invalid arguments to method: Speaker.Play"},
        {"s:Play('a', true, 1, 2)", "invalid arguments to method: Speaker.Play"},
        {"s:Stop(1)", "no overload for method takes '2' arguments"},
        {"s.Stop()", "no overload for method takes '0' arguments"},
        {"Probe.isNull()", "no overload for method takes '0' arguments"},
        {"Speaker.Stop(w)", "bad argument #1 to 'Speaker.Stop' (Speaker expected, got Widget)"},
        {"Probe.speakerOnly(w)",
         "bad argument #1 to 'Probe.speakerOnly' (Speaker expected, got Widget)"},
        {"s:Concat(string.rep('x', 64), 5)",
         "bad argument #3 to 'Speaker.Concat' (string expected, got number)"},
        {"s:Fail()", "speaker broke"},
        {"s:Describe()", "widget w"},
        {"s.name", "w"},
        {"s.volume", "5"},
        {"s.missing", "nil"},
        {"Speaker.channels", "4"},
        {"Speaker.maxChannels", "16"},
        {"tostring(s)", "Widget w"},
        {"tostring(w)", "Widget w"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        // pcall puts either the value or the error message in r, and tostring turns both into
        // text, so one comparison serves successes, failures and nil.
        EXPECT_EQ(text("local ok, r = pcall(function() return " + std::string(row.expression) +
                       " end) return tostring(r)"),
                  row.result);
    }
}

// A light userdata holding the address of a real object's (or byte array's)
// block is no object: only a full userdata can be one.
TEST_F(BindingTest, ALightUserdataAtAnObjectsAddressIsRefused) {
    lua_State* L = vm.state();
    // Publishes the block address of the named global's userdata as a light userdata called fake.
    // lua_setglobal pops the light value and the last pop removes the original, leaving the stack
    // as it was.
    const auto fakeOf = [L](const char* name) {
        lua_getglobal(L, name);
        lua_pushlightuserdata(L, lua_touserdata(L, -1));
        lua_setglobal(L, "fake");
        lua_pop(L, 1);
    };
    fakeOf("Bytes");
    EXPECT_EQ(text("local ok, r = pcall(function() return s:Pick(fake) end) return tostring(r)"),
              "invalid arguments to method: Speaker.Pick");
    // The dot call passes fake as self. Stop has a single form, so the error can name the
    // argument, unlike Pick above.
    fakeOf("s");
    EXPECT_EQ(text("local ok, r = pcall(function() return Speaker.Stop(fake) end) return "
                   "tostring(r)"),
              "bad argument #1 to 'Speaker.Stop' (Speaker expected, got userdata)");
}

TEST_F(BindingTest, FormsWithFewerArgumentsPassTheirDefaults) {
    run("s:Play('a') s:Play('b', false) s:Play('c', true, 2)");
    EXPECT_EQ(speaker.calls, (std::vector<std::string>{"a/loop/0.5", "b/once/0.5", "c/loop/2.0"}));
}

TEST_F(BindingTest, VariablesAreFieldsAndReadOnlyOnesRefuseWrites) {
    // name is declared on Widget, so this write also has to travel from Speaker to its base.
    run("s.enableMusic = false s.name = 'renamed' Speaker.channels = 8");
    EXPECT_FALSE(speaker.enableMusic);
    EXPECT_EQ(speaker.name, "renamed");
    EXPECT_EQ(Speaker::channels, 8);
    Speaker::channels = 4;

    EXPECT_EQ(errorOf("s.volume = 1"), "variable 'volume' of Speaker is read-only");
    EXPECT_EQ(errorOf("Speaker.maxChannels = 1"), "variable 'maxChannels' of Speaker is read-only");
    EXPECT_EQ(errorOf("s.enableMusic = 'no'"),
              "invalid value for 'enableMusic' of Speaker (boolean expected, got string)");
    EXPECT_EQ(errorOf("s.unknown = 1"), "cannot set unknown on a Speaker");
    // The refused write must leave the C++ value as it was.
    EXPECT_EQ(speaker.volume, 5);
}

TEST_F(BindingTest, StaticObjectVariableRoundTrips) {
    // The setter stores the address of the C++ object itself, and nil reaches it as a null
    // pointer.
    run("Speaker.Active = s");
    EXPECT_EQ(Speaker::Active, &speaker);
    EXPECT_TRUE(truth("rawequal(Speaker.Active, s)"));
    run("Speaker.Active = nil");
    EXPECT_EQ(Speaker::Active, nullptr);
}

TEST_F(BindingTest, OneUserdataPerObjectSoEqualityHolds) {
    // The cast hides the dynamic type, but the push must still recognise the object and reuse the
    // userdata that s holds.
    setGlobal("again", static_cast<Widget&>(speaker));
    EXPECT_TRUE(truth("rawequal(s, again)"));
    EXPECT_TRUE(truth("s == again"));
    EXPECT_TRUE(truth("s ~= w"));
    // The shared __eq refuses a value that is no engine object.
    EXPECT_EQ(errorOf("return getmetatable(s).__eq(s, {})"),
              "attempt to compare an engine object with table");
}

TEST_F(BindingTest, TypeChecksFollowTheClassChain) {
    lua_State* L = vm.state();
    lua_getglobal(L, "s");
    lua_getglobal(L, "w");
    // s was pushed first, so it sits at -2 and w at -1. A Speaker counts as a Widget, but not the
    // reverse.
    EXPECT_TRUE(isInstance<Widget>(L, -2));
    EXPECT_TRUE(isInstance<Speaker>(L, -2));
    EXPECT_TRUE(isInstance<Widget>(L, -1));
    EXPECT_FALSE(isInstance<Speaker>(L, -1));
    lua_pop(L, 2);
}

TEST_F(BindingTest, AnUnregisteredSubclassIsPushedAsItsClosestRegisteredClass) {
    // This class is never bound. Although it is pushed as a Widget, Stop must be found, which
    // takes the walk up from the dynamic type to Speaker.
    class LoudSpeaker : public Speaker {};
    LoudSpeaker loud;
    setGlobal("loud", static_cast<Widget&>(loud));
    run("loud:Stop()");
    EXPECT_EQ(loud.calls, std::vector<std::string>{"Stop"});
}

TEST_F(BindingTest, DestroyedObjectsRaiseNamedErrors) {
    // Allocated on its own so that the test can end its life while scripts still refer to it.
    auto doomed = std::make_unique<Speaker>();
    setGlobal("d", *doomed);
    run("kept = d");
    doomed.reset();

    // Calls name the object's own class even when the method, like Describe, comes from the base.
    // Field reads and writes fail with a different message, one that speaks of a nil value.
    EXPECT_EQ(errorOf("d:Stop()"), "attempt to call Stop on a destroyed Speaker");
    EXPECT_EQ(errorOf("d:Describe()"), "attempt to call Describe on a destroyed Speaker");
    EXPECT_EQ(errorOf("return d.enableMusic"), "attempt to index enableMusic on a nil value");
    EXPECT_EQ(errorOf("d.enableMusic = true"), "attempt to index enableMusic on a nil value");
    EXPECT_TRUE(truth("tostring(d) == nil"));
    EXPECT_TRUE(truth("Probe.isNull(d)"));

    // A new object in the freed slot gets a userdata of its own.
    Speaker successor;
    // If the old userdata were reused here, the script's stale references would suddenly reach the
    // new object.
    setGlobal("n", successor);
    EXPECT_TRUE(truth("not rawequal(n, kept) and n ~= kept"));
    EXPECT_TRUE(truth("n.enableMusic"));
}

// ---- plain objects owned by Lua ------------------------------------------

int destroyedCounters = 0;

// Not derived from Object, so its lifetime is governed by shared_ptr alone.
class Counter {
public:
    explicit Counter(int start = 0) : value(start) {}
    // Being virtual, this also makes the class polymorphic, which allows a Tally held as a
    // shared_ptr<Counter> to be recognised by its dynamic type.
    virtual ~Counter() { ++destroyedCounters; }
    int Add(int n) { return value += n; }
    int value;
};

class Tally : public Counter {
public:
    void Reset() { value = 0; }
};

class PlainObjects : public testing::LuaFixture {
protected:
    PlainObjects() {
        // The count is global, and counters that die in an earlier test's teardown would otherwise
        // be included.
        destroyedCounters = 0;
        ClassBinder<Counter>(vm.classes(), "Counter")
            .constructor(overloads(construct<Counter>(), construct<Counter, int>()))
            .method<&Counter::Add>("Add")
            .readOnly("value", &Counter::value);
        // The dot in the name puts the class in a table: scripts reach it as Tally inside the
        // global Game.
        ClassBinder<Tally>(vm.classes(), "Game.Tally")
            .base<Counter>()
            .method<&Tally::Reset>("Reset");
        // tally deliberately returns its object as a Counter pointer, so the push has to discover
        // the derived class.
        LibraryBinder(vm.classes(), "Store")
            .function("tally", [] { return std::shared_ptr<Counter>(std::make_shared<Tally>()); })
            .function("keep", [this](std::shared_ptr<Counter> c) { kept = std::move(c); })
            .function("kept", [this] { return kept; });
    }

    std::shared_ptr<Counter> kept;
};

TEST_F(PlainObjects, NewFormsAndMembers) {
    // The form without arguments starts from 0, so Add(1) gives 1; the other gives 3 + 2 = 5.
    EXPECT_EQ(number("return Counter.New(3):Add(2)"), 5);
    EXPECT_EQ(number("return Counter.New():Add(1)"), 1);
    EXPECT_EQ(errorOf("Counter.New('x')"), "invalid arguments to method: Counter.New");
}

TEST_F(PlainObjects, PushedAsTheirDynamicClassWithBaseMembers) {
    // Add(4) makes 4, Reset returns it to 0 and Add(1) gives 1. Without the reset the result would
    // be 5.
    EXPECT_EQ(number("local t = Store.tally() t:Add(4) t:Reset() return t:Add(1)"), 1);
    EXPECT_TRUE(truth("Game.Tally ~= nil"));
}

TEST_F(PlainObjects, LuaOwnsThemUntilCollected) {
    // Clearing c drops the script's last reference. A userdata with a finalizer takes two full
    // cycles to go: the first runs the finalizer, the next frees its memory.
    run("local c = Counter.New(1) Store.keep(c) c = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(destroyedCounters, 0);  // C++ still shares it
    ASSERT_TRUE(kept);
    EXPECT_TRUE(truth("rawequal(Store.kept(), Store.kept())"));
    // Dropping the C++ share destroys nothing yet, because the userdata holds a share until it is
    // collected.
    kept.reset();
    EXPECT_EQ(destroyedCounters, 0);  // and now only Lua's userdata holds it
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(destroyedCounters, 1);
}

TEST_F(PlainObjects, ANewObjectKeepsItsOneUserdataOnceCxxHoldsIt) {
    // The userdata is made by New, before any C++ code holds the object; pushing the pointer back
    // from Store must find that same one.
    EXPECT_TRUE(
        truth("(function() local c = Counter.New(1) Store.keep(c) "
              "return rawequal(c, Store.kept()) end)()"));
    EXPECT_TRUE(
        truth("(function() local t = Store.tally() Store.keep(t) "
              "return rawequal(t, Store.kept()) end)()"));
}

TEST_F(PlainObjects, DisposingTheVmReleasesWhatOnlyLuaHeld) {
    // The global keeps the counter reachable, so disposal, not an ordinary collection, must
    // release it.
    run("held = Counter.New(1)");
    vm.dispose();
    EXPECT_EQ(destroyedCounters, 1);
}

TEST_F(PlainObjects, ModuleTablesNestUnderOneGlobal) {
    EXPECT_TRUE(truth("type(Game) == 'table' and Game.Tally.Reset ~= nil"));
}

// Classes of methods only are looked up by a cheaper path than those with
// variables or indexers; what scripts see must not change as a class (or a
// base of it) gains such members after its objects are in Lua.
class Plug : public Object {
public:
    int Wire() const { return 3; }
    // Not bound at first; the test adds it as a variable later to change how Plug is looked up.
    int level = 1;
};
class SmartPlug : public Plug {
public:
    int Dim() const { return 7; }
};

class GrowingClasses : public testing::LuaFixture {
protected:
    GrowingClasses() {
        ClassBinder<Plug>(vm.classes(), "Plug").method<&Plug::Wire>("Wire");
        ClassBinder<SmartPlug>(vm.classes(), "SmartPlug")
            .base<Plug>()
            .method<&SmartPlug::Dim>("Dim");
        // The object enters Lua while both classes have methods only, so later additions must
        // reach a userdata that already exists.
        setGlobal("plug", smart);
        // A function that a script adds to the base table must also be found through an object of
        // the derived class.
        run("function Plug:Scripted() return 'own' end");
    }

    // Run again after each change to the class. The last row requires the object's metatable to
    // remain the SmartPlug table itself.
    void expectLookups() {
        const Row rows[] = {
            {"plug:Dim()", "7"},
            {"plug:Wire()", "3"},
            {"plug:Scripted()", "own"},
            {"plug.Missing", "nil"},
            {"rawequal(getmetatable(plug), SmartPlug)", "true"},
        };
        for (const Row& row : rows)
            EXPECT_EQ(value(row.expression), row.result) << row.expression;
    }

    SmartPlug smart;
};

TEST_F(GrowingClasses, LookupsHoldAsMembersArrive) {
    expectLookups();
    ClassRegistry& registry = vm.classes();
    // find yields a const ClassInfo, but the steps below need to alter the registered entry in
    // place.
    ClassInfo& plugClass = const_cast<ClassInfo&>(*registry.find(typeid(Plug)));

    // A static of the base is read through the class, never through an object.
    registry.addVariable(plugClass, true, "Count", detail::makeStaticGetter([] { return 2; }),
                         nullptr);
    expectLookups();
    EXPECT_EQ(number("return Plug.Count"), 2);
    EXPECT_EQ(value("plug.Count"), "nil");

    // This goes on the base, while the object is a SmartPlug, so the lookup must notice a variable
    // gained by an ancestor.
    registry.addVariable(plugClass, false, "level", detail::makeGetter<Plug>(&Plug::level),
                         nullptr);
    expectLookups();
    EXPECT_EQ(number("return plug.level"), 1);

    // The indexer fields are written directly, so indexerChanged has to follow to tell the
    // registry. The getter takes a number: plug[4] gives 40, while a string key such as Missing
    // still yields nil.
    plugClass.indexer.site = CallSite{"Plug", "this", CallSite::Kind::Method};
    plugClass.indexer.entries = plugClass.entries;
    plugClass.indexer.get = detail::makeForm<Plug>([](Plug&, double key) { return key * 10; });
    registry.indexerChanged(plugClass);
    expectLookups();
    EXPECT_EQ(number("return plug[4]"), 40);
}

}  // namespace
}  // namespace keel::platform
