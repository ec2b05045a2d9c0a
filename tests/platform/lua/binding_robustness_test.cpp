/*
 * Runs scripts that misuse C++ bindings and checks that they end in a Lua error with a useful
 * text, leaving the VM usable. One fixture binds two small classes and lets scripts call
 * metamethods and methods with wrong, missing or destroyed receivers. The other binds functions
 * that call back into Lua, to check the limit on nested calls, that the depth returns to zero
 * after failures, and that the limit is reached within a small thread stack. Scripts run through
 * the helpers of LuaFixture, whose errorOf() gives the error text to compare.
 */
#include <pthread.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "lua_fixture.h"
#include "platform/core/byte_array.h"
#include "platform/log/log.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/preload_dic.h"

namespace keel::platform {

// A result whose push raises, as one does when Lua runs out of memory.
struct Unpushable {
    std::vector<int> heap = std::vector<int>(64, 1);  // leaks unless destroyed
};

template <>
struct LuaValue<Unpushable> {
    // Raises instead of pushing. In a Lua built as C, an error jumps past C++ frames without
    // running destructors, so a value that owns memory makes this a meaningful case.
    static void rawPush(lua_State* L, const Unpushable&) { luaL_error(L, "cannot push this"); }
    static int push(lua_State* L, const Unpushable& value) {
        // The push goes through the protected path, so the error is caught on the way and the
        // value can still be destroyed before the error goes on to the script.
        return detail::pushProtected(L, value);
    }
};

namespace {

// Derives from Object and is owned by C++, so a script may still hold one after it has been
// destroyed.
class Lamp : public Object {
public:
    bool on = false;
    std::string label = "lamp";
    void Toggle() { on = !on; }
};

// A plain class that scripts construct themselves and that is released through __gc.
class Bulb {
public:
    int watts = 40;
    int Watts() const { return watts; }
};

// Binds members in several ways: member pointers given as template arguments, a lambda, a
// read-only member, a static variable and a text form. A wrong receiver has to be caught on all of
// these paths.
class HostileCalls : public testing::LuaFixture {
protected:
    HostileCalls() {
        ClassBinder<Lamp>(vm.classes(), "Lamp")
            .method<&Lamp::Toggle>("Toggle")
            .method("Label", [](Lamp& l) { return l.label; })
            .variable<&Lamp::on>("on")
            .readOnly("label", &Lamp::label)
            .staticVariable("count", &count)
            .toText([](const Lamp& l) { return "Lamp " + l.label; });
        ClassBinder<Bulb>(vm.classes(), "Bulb")
            .constructor(construct<Bulb>())
            .method<&Bulb::Watts>("Watts");
        registerPreloadDic(vm.classes());
        setGlobal("lamp", lamp);
        setGlobal("Bytes", ByteArray(2));
        // Leaves one script-built object of either class in a global for the rows to use as a
        // receiver of the wrong type.
        run("bulb = Bulb.New() dic = PreloadDic.New()");
    }

    // A number, so that assigning a string to it through the class table has to be refused.
    static inline int count = 0;
    Lamp lamp;
};

struct HostileRow {
    const char* code;
    const char* error;  // a part of the error text, or "" when the call may succeed
};

TEST_F(HostileCalls, MetamethodsAndMembersRefuseWrongReceiversWithLuaErrors) {
    // Metamethods are fetched with getmetatable and called by hand, which lets a script pass
    // receivers that Lua itself would not: lamp.on hands over lamp, but __index(1, 'on') hands
    // over a number. One row calls __gc by hand and then uses the object; it must be refused as
    // plain userdata, since its C++ value is gone.
    const HostileRow rows[] = {
        // class tables
        {"getmetatable(PreloadDic).__newindex(1, 'k', 'v')",
         "bad self for PreloadDic.__newindex (class table expected, got number)"},
        {"getmetatable(PreloadDic).__newindex(nil, 'k', 'v')", "got nil"},
        {"getmetatable(PreloadDic).__newindex(bulb, 'k', 'v')", "got Bulb"},
        {"getmetatable(PreloadDic).__newindex()", "got nil"},
        {"getmetatable(Lamp).__newindex(Lamp, 'count', 'many')",
         "invalid value for 'count' of Lamp (number expected, got string)"},
        {"getmetatable(Lamp).__index(1, 'count')",
         "bad self for Lamp.__index (class table expected, got number)"},
        {"getmetatable(Lamp).__index()", "got nil"},
        // objects' __index and __newindex
        {"getmetatable(lamp).__index(1, 'on')",
         "bad self for 'on' of Lamp (Lamp expected, got number)"},
        {"getmetatable(lamp).__index(bulb, 'label')", "(Lamp expected, got Bulb)"},
        {"getmetatable(lamp).__index()", ""},
        {"getmetatable(lamp).__index(lamp)", ""},
        {"getmetatable(lamp).__newindex(1, 'on', true)",
         "bad self for 'on' of Lamp (Lamp expected, got number)"},
        {"getmetatable(lamp).__newindex({}, 'on', true)", "(Lamp expected, got table)"},
        {"getmetatable(lamp).__newindex()", "cannot set a nil key on a Lamp"},
        {"getmetatable(lamp).__newindex(lamp, 'label', 'x')",
         "variable 'label' of Lamp is read-only"},
        {"getmetatable(dic).__index(1, 'k')", ""},
        {"getmetatable(dic).__newindex(1, 'k', 2)", "cannot set k on a PreloadDic"},
        {"getmetatable(dic).__newindex(dic, {}, 2)", "cannot set a table key on a PreloadDic"},
        {"return setmetatable({}, Lamp).on", "(Lamp expected, got table)"},
        // __eq, __tostring, __gc
        {"getmetatable(lamp).__eq(1, 2)", "attempt to compare number with an engine object"},
        {"getmetatable(lamp).__eq()", "attempt to compare no value with an engine object"},
        {"getmetatable(lamp).__tostring(1)",
         "bad self for Lamp.__tostring (Lamp expected, got number)"},
        {"getmetatable(lamp).__tostring()", "got nil"},
        {"getmetatable(lamp).__tostring(bulb)", "got Bulb"},
        {"tostring(setmetatable({}, Lamp))", "got table"},
        {"getmetatable(bulb).__gc(1)", ""},
        {"getmetatable(bulb).__gc()", ""},
        {"getmetatable(bulb).__gc(Bytes)", ""},
        {"local b = Bulb.New() getmetatable(b).__gc(b) return b:Watts()",
         "bad argument #1 to 'Bulb.Watts' (Bulb expected, got userdata)"},
        {"getmetatable(dic:GetEnumerator()).__call(1, 2, 3)",
         "bad argument #1 to 'PreloadDicEnumerator.__call'"},
        // byte arrays
        {"getmetatable(Bytes).__index(1, 0)", "byte array expected"},
        {"getmetatable(Bytes).__newindex({}, 0, 1)", "byte array expected"},
        {"getmetatable(Bytes).__len()", "byte array expected"},
        {"getmetatable(Bytes).__tostring(lamp)", "byte array expected"},
        {"getmetatable(Bytes).__gc(lamp)", ""},
        // methods and functions with a wrong or missing self
        {"Lamp.Toggle()", "no overload for method takes '0' arguments"},
        {"Lamp.Toggle(1)", "bad argument #1 to 'Lamp.Toggle' (Lamp expected, got number)"},
        {"Lamp.Toggle(Lamp)", "bad argument #1 to 'Lamp.Toggle' (Lamp expected, got table)"},
        {"Lamp.Toggle(bulb)", "bad argument #1 to 'Lamp.Toggle' (Lamp expected, got Bulb)"},
        {"Lamp.Label(Bytes)", "bad argument #1 to 'Lamp.Label' (Lamp expected, got byte array)"},
        {"Lamp.Label(bulb)", "bad argument #1 to 'Lamp.Label' (Lamp expected, got Bulb)"},
        {"Lamp.Label(1)", "bad argument #1 to 'Lamp.Label' (Lamp expected, got number)"},
        {"Lamp.Label()", "no overload for method takes '0' arguments"},
        {"Lamp.Label(lamp, 1)", "no overload for method takes '2' arguments"},
        {"Bulb.Watts(lamp)", "bad argument #1 to 'Bulb.Watts' (Bulb expected, got Lamp)"},
        {"PreloadDic.Add(PreloadDic, 'k', 1)", "bad argument #1 to 'PreloadDic.Add'"},
        {"Bulb.New(1)", "no overload for method takes '1' arguments"},
    };
    for (const HostileRow& row : rows) {
        SCOPED_TRACE(row.code);
        const std::string error = errorOf(row.code);
        // A row without a text may fail or succeed, but must not end in a stack overflow, as a
        // lookup that kept calling itself would. The other rows match a part of the text, because
        // the message may have more around it.
        if (*row.error == '\0')
            EXPECT_EQ(error.find("stack overflow"), std::string::npos) << error;
        else
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
    // The VM goes on as before.
    EXPECT_EQ(number("return bulb:Watts()"), 40);
    EXPECT_EQ(text("return tostring(lamp)"), "Lamp lamp");
}

TEST_F(HostileCalls, MembersBoundAtCompileTimeNameTheirFailures) {
    auto doomed = std::make_unique<Lamp>();
    setGlobal("doomed", *doomed);
    // The script keeps its global after the C++ object is gone, so the first rows act on a
    // destroyed Lamp.
    doomed.reset();
    // In 'attempt to index on on a nil value' the first 'on' is the member's name. The row with
    // lamp:Toggle(1) reports two arguments because the colon passes lamp as the first.
    const HostileRow rows[] = {
        {"doomed:Toggle()", "attempt to call Toggle on a destroyed Lamp"},
        {"doomed:Label()", "attempt to call Label on a destroyed Lamp"},
        {"return doomed.on", "attempt to index on on a nil value"},
        {"doomed.on = true", "attempt to index on on a nil value"},
        {"lamp.on = 1", "invalid value for 'on' of Lamp (boolean expected, got number)"},
        {"lamp:Toggle(1)", "no overload for method takes '2' arguments"},
        {"Bulb.Watts(Bytes)", "bad argument #1 to 'Bulb.Watts' (Bulb expected, got byte array)"},
    };
    for (const HostileRow& row : rows) {
        SCOPED_TRACE(row.code);
        // These texts are compared whole, unlike those in the test above.
        EXPECT_EQ(errorOf(row.code), row.error);
    }
    // The refused assignment left the value false: Toggle() makes it true, and the negation makes
    // it false again.
    run("lamp:Toggle() lamp.on = not lamp.on");
    EXPECT_FALSE(lamp.on);
}

// ---- nesting through the bindings -----------------------------------------

class Nesting : public testing::LuaFixture {
protected:
    // Binds functions that take a Lua function and call it, so that a script can nest C++ and Lua
    // calls as deep as it likes by passing a function that calls the binding again.
    Nesting() {
        LibraryBinder(vm.classes(), "Relay")
            // Plain in and out: the depth is counted where C++ calls back into Lua.
            .function("count",
                      [](LuaFunctionRef fn) {
                          // A failure in the script function becomes a C++ exception here, so it
                          // travels out through all the nested rounds instead of stopping at the
                          // innermost.
                          LuaCallResult result = fn.callOrThrow();
                          // Adding one per round makes the result equal to the number of nested
                          // calls that completed.
                          return result.number.value_or(0) + 1;
                      })
            // A text result: counted at the entry as well.
            .function("text",
                      [](LuaFunctionRef fn) {
                          LuaCallResult result = fn.callOrThrow();
                          return result.text.value_or("") + ".";
                      })
            // Like a failure handler that fails again: errors are only logged.
            .function("logged", [](LuaFunctionRef fn) { return fn.callOrLog(); })
            .function("unpushable", [] { return Unpushable(); });
        // The same through methods, whose self leads to the nesting state.
        ClassBinder<Hop>(vm.classes(), "Hop")
            .constructor(construct<Hop>())
            .method("text",
                    [](Hop&, LuaFunctionRef fn) {
                        // The text result needs a push that can fail, so this path is counted at
                        // the entry too, as in the function above.
                        LuaCallResult result = fn.callOrThrow();
                        return result.text.value_or("") + ".";
                    })
            .method("unpushable", [](Hop&) { return Unpushable(); });
    }

    // Has no data; it serves as a self for the bound methods.
    struct Hop {};
};

// In the last check, f calls Relay.count again while n is 1 to 49 and returns 0 at 50. With the
// outer call that makes 50 rounds adding one apiece, so the result is 50. It runs after three
// overflows, so levels left over from them would make it fail.
TEST_F(Nesting, RecursionThroughBoundFunctionsEndsWithALuaError) {
    // A relay with a text result counts two levels per round, so the bound
    // stops it first; with a number result the reference VM's own limit on
    // C calls may come first, with a text of its own.
    EXPECT_NE(errorOf("local function again() return Relay.text(again) end again()")
                  .find("C stack overflow: more than 160 calls nested through the bindings"),
              std::string::npos);
    EXPECT_NE(errorOf("local h = Hop.New() local function again() return h:text(again) end "
                      "again()")
                  .find("C stack overflow: more than 160 calls nested through the bindings"),
              std::string::npos);
    // Either limit may stop this one first, so the test looks for the words that both texts share.
    EXPECT_NE(errorOf("local function again() return Relay.count(again) end again()")
                  .find("C stack overflow"),
              std::string::npos);
    // Bounded nesting is fine, and the depth is back to nothing afterwards.
    EXPECT_EQ(number("local n = 0 local function f() n = n + 1 if n < 50 then "
                     "return Relay.count(f) end return 0 end return Relay.count(f)"),
              50);
}

TEST_F(Nesting, AHandlerThatRecursesThroughLoggedCallsStops) {
    // Collects the log lines while the script runs, since the overflow does not reach the caller
    // as an error.
    CapturingLogSink sink;
    // The innermost call fails and is logged; every call around it goes on.
    EXPECT_EQ(value("(function() local function f() return Relay.logged(f) end return f() end)()"),
              "true");
    bool overflowLogged = false;
    // Many levels return normally and the failure may be logged among other lines, so one line
    // with the text is enough.
    for (const LogLine& line : sink.lines())
        overflowLogged |= line.text.find("C stack overflow") != std::string::npos;
    EXPECT_TRUE(overflowLogged);
}

// With a limit of 160 levels, a push that left one behind would make later calls fail with the
// overflow text. Those are not counted as 'cannot push this', so the total would fall short of
// 500.
TEST_F(Nesting, PushesThatFailInsideScriptPcallsLeaveNoLevelsBehind) {
    // Far more failed pushes than levels, all in one call from C++.
    EXPECT_EQ(number("local failed = 0 for i = 1, 500 do "
                     "local ok, err = pcall(Relay.unpushable) "
                     "if not ok and err:find('cannot push this') then failed = failed + 1 end "
                     "end return failed"),
              500);
    // The same through a method. The function is fetched with a dot and h is passed by hand,
    // because pcall takes a function and its arguments.
    EXPECT_EQ(number("local h, failed = Hop.New(), 0 for i = 1, 500 do "
                     "local ok, err = pcall(h.unpushable, h) "
                     "if not ok and err:find('cannot push this') then failed = failed + 1 end "
                     "end return failed"),
              500);
    // After a thousand failed pushes a nested call still works: the script returns 1 and the
    // binding adds 1.
    EXPECT_EQ(number("return Relay.count(function() return 1 end)"), 2);
}

// The bound on nesting keeps a deep recursion within a small C stack.
TEST_F(Nesting, RunawayRecursionFitsInASmallThreadStack) {
    // Carries the fixture into the thread and the error text back out, since a pthread body takes
    // and returns a single pointer.
    struct Job {
        Nesting* test;
        std::string error;
    } job{this, ""};
    // std::thread has no way to choose a stack size, so the thread is made with pthreads and given
    // 512 KiB.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{512} * 1024);
    pthread_t thread;
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // pthread_create() takes; the data comes in through the argument instead.
    auto body = [](void* data) -> void* {
        auto* job = static_cast<Job*>(data);
        // The VM is used by one thread at a time: the main thread waits in the join until this has
        // finished, and reads the text after it.
        job->error =
            job->test->errorOf("local function again() return Relay.text(again) end again()");
        return nullptr;
    };
    // An assertion that ends the test, because joining a thread that was never created is
    // undefined.
    ASSERT_EQ(pthread_create(&thread, &attributes, body, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_NE(job.error.find("more than 160 calls nested through the bindings"), std::string::npos)
        << job.error;
}

}  // namespace
}  // namespace keel::platform
