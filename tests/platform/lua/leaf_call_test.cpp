#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "lua_fixture.h"
#include "platform/core/byte_array.h"
#include "platform/lua/lua_class.h"

namespace keel::platform {
namespace {

// A plain class with a member of each leaf shape.
struct Tally {
    int total = 0;
    int calls = 0;
    bool on = false;

    int Add(int by) {
        ++calls;
        total += by;
        return total;
    }
    // Counts the bytes from offset; counts the call and fails past the end,
    // so that a second run of a failed call would show.
    int Sum(const ByteArray& bytes, int offset, int count) {
        ++calls;
        int sum = 0;
        for (int i = offset; i < offset + count; ++i) {
            if (i < 0 || i >= static_cast<int>(bytes.size()))
                throw std::out_of_range("Tally.Sum: index " + std::to_string(i) + " is outside");
            sum += bytes.span()[static_cast<std::size_t>(i)];
        }
        return sum;
    }
};

struct SubTally : Tally {};

class LeafMembers : public testing::LuaFixture {
protected:
    LeafMembers() {
        ClassBinder<Tally>(vm.classes(), "Tally")
            .constructor(construct<Tally>())
            .leafMethod<&Tally::Add>("Add")
            .leafMethod<&Tally::Sum>("Sum")
            .leafMethod("Set", [](Tally& t, bool on) { t.on = on; })
            .leafMethod("IsOn", [](Tally& t) { return t.on; })
            .leafMethod("Half", [](Tally&, double x) { return x / 2; })
            .leafMethod("Fill",
                        [](Tally&, ByteArray& bytes, std::uint8_t value) {
                            for (std::uint8_t& b : bytes.span())
                                b = value;
                        })
            .readOnly("calls", &Tally::calls)
            .readOnly("on", &Tally::on);
        ClassBinder<SubTally>(vm.classes(), "SubTally")
            .base<Tally>()
            .constructor(construct<SubTally>());
        setGlobal("Bytes", ByteArray::copyOf(std::string_view("\x01\x02\x03\x04")));
        run("t = Tally.New()");
    }
};

// Each call runs often enough in one loop for the VM to compile it.
TEST_F(LeafMembers, GiveWhatOrdinaryMembersGive) {
    struct Row {
        const char* loop;  // run 300 times, with i the count
        const char* result;
        const char* expected;
    };
    const Row rows[] = {
        {"t:Add(1)", "t:Add(0)", "300"},
        {"s = (s or 0) + t:Sum(Bytes, 1, 3)", "s", "2700"},
        {"t:Set(i % 2 == 0)", "tostring(t:IsOn()) .. tostring(t.on)", "truetrue"},
        {"h = t:Half(i)", "h", "150"},
        {"t:Fill(Bytes, 300.7)", "Bytes[0] + Bytes[3]", "88"},  // 300 in 8 bits twice
        {"t:Add(-1.9)", "t:Add(0)", "0"},                       // truncated toward zero
    };
    for (const Row& row : rows) {
        run(std::string("for i = 1, 300 do ") + row.loop + " end");
        EXPECT_EQ(value(row.result), row.expected) << row.loop;
    }
    EXPECT_EQ(value("t:Half(0/0) ~= t:Half(0/0)"), "true");  // a NaN result is a result
#if KEEL_LUA_luajit
    EXPECT_EQ(value("debug.getinfo(Tally.Add, 'S').what"), "Lua");  // the foreign-call form
#endif
}

// Calls the guards do not take go to the ordinary entry: its conversions
// and its texts, whatever stands in the place of the object.
TEST_F(LeafMembers, CallsTheGuardsRefuseTakeTheOrdinaryEntry) {
    run("sub = SubTally.New()");
    EXPECT_EQ(number("return t:Sum('\\5\\6', 0, 2)"), 11);  // a Lua string, copied
    EXPECT_EQ(number("return sub:Add(4)"), 4);
    EXPECT_EQ(number("return sub:Sum(Bytes, 0, 1)"), 1);

    struct Row {
        const char* call;
        const char* error;
    };
    const Row rows[] = {
        {"t:Add('1')", "bad argument #2 to 'Tally.Add' (number expected, got string)"},
        {"t:Add()", "no overload for method takes '1' arguments"},
        {"t:Add(1, nil)", "no overload for method takes '3' arguments"},
        {"t.Add(nil, 1)", "bad argument #1 to 'Tally.Add' (Tally expected, got nil)"},
        {"t.Add(setmetatable({}, Tally), 1)",
         "bad argument #1 to 'Tally.Add' (Tally expected, got table)"},
        {"local u = newproxy(false) debug.setmetatable(u, Tally) t.Add(u, 1)",
         "bad argument #1 to 'Tally.Add' (Tally expected, got userdata)"},
        {"debug.setmetatable(io.stdout, Tally) t.Add(io.stdout, 1)",
         "bad argument #1 to 'Tally.Add' (Tally expected, got userdata)"},
        {"t:Sum(setmetatable({}, getmetatable(Bytes)), 0, 1)",
         "bad argument #2 to 'Tally.Sum' (byte array expected, got table)"},
        {"t:Set(1)", "bad argument #2 to 'Tally.Set' (boolean expected, got number)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(errorOf(row.call), row.error) << row.call;
    run("debug.setmetatable(io.stdout, nil)");
    EXPECT_EQ(number("return t.calls"), 1);  // the string call only
}

// An exception the C++ throws is raised with its text, once the C++ has
// unwound, and the call ran once; in a compiled loop too.
TEST_F(LeafMembers, RaiseWhatTheCppThrowsAfterOneRun) {
    EXPECT_EQ(errorOf("t:Sum(Bytes, 2, 5)"), "Tally.Sum: index 4 is outside");
    EXPECT_EQ(number("return t.calls"), 1);
    EXPECT_EQ(errorOf("for i = 1, 300 do t:Sum(Bytes, 0, i == 300 and 9 or 1) end"),
              "Tally.Sum: index 4 is outside");
    EXPECT_EQ(number("return t.calls"), 301);
    EXPECT_EQ(number("return t:Add(5)"), 5);  // nothing of the failure stays behind
}

TEST_F(LeafMembers, KeepTheirGuardsWhenScriptsReplaceBaseFunctions) {
    run("getmetatable = function() return Tally end type = function() return 'userdata' end "
        "select = function() return 0 end");
    EXPECT_EQ(errorOf("t.Add({}, 1)"),
              "bad argument #1 to 'Tally.Add' (Tally expected, got table)");
    EXPECT_EQ(errorOf("t.Add('x', 1)"),
              "bad argument #1 to 'Tally.Add' (Tally expected, got string)");
    EXPECT_EQ(number("return t:Add(2)"), 2);
}

}  // namespace
}  // namespace keel::platform

namespace keel::platform {
namespace {

// Without the foreign module (a VM built without it) leaf members stay
// ordinary members.
TEST(LeafMembersWithoutForeignCalls, AreOrdinaryMembers) {
    LuaVm vm;
    ASSERT_TRUE(vm.runString("package.loaded.ffi = nil package.preload.ffi = nil").ok());
    ClassBinder<Tally>(vm.classes(), "Tally")
        .constructor(construct<Tally>())
        .leafMethod<&Tally::Add>("Add");
    const LuaCallResult result = vm.runString(
        "local t = Tally.New() for i = 1, 300 do t:Add(1) end "
        "return debug.getinfo(Tally.Add, 'S').what .. ' ' .. t:Add(0)");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.text.value_or(""), "C 300");
}

}  // namespace
}  // namespace keel::platform
