/*
 * Checks how C++ enumerations reach Lua scripts: as value objects found under a path such as
 * Test.Shade, not as numbers. The Enumeration specializations supply path, count and names; the
 * fixture registers Shade and Size and binds Probe functions that take or return enumerations. The
 * tests call Probe from script and compare results and error texts, with Weight and Gap reserved
 * for the failures.
 */
#include <array>
#include <stdexcept>
#include <string>

#include "lua_fixture.h"
#include "platform/lua/lua_enum.h"

namespace keel::platform {
namespace {

enum class Shade { Light, Dark };
enum class Size { Small, Medium, Large };
// Given an enumeration but never registered.
enum class Weight { Light, Heavy };
// Its second value has no name.
enum class Gap { First, Second };

// The order follows the enumerators: index 1 holds the name of Dark, whose value is 1.
constexpr std::array kShadeNames{"Light", "Dark"};
constexpr std::array kSizeNames{"Small", "Medium", "Large"};
constexpr std::array kWeightNames{"Light", "Heavy"};

}  // namespace

// The count is the last enumerator's value plus one, here 1 + 1 = 2. An enumerator added after
// Dark has to take its place here and gain a name above.
template <>
struct Enumeration<Shade>
    : ListedEnumeration<Shade, static_cast<int>(Shade::Dark) + 1, kShadeNames> {
    static constexpr const char* kPath = "Test.Shade";
};

template <>
struct Enumeration<Size> : ListedEnumeration<Size, static_cast<int>(Size::Large) + 1, kSizeNames> {
    static constexpr const char* kPath = "Test.Size";
};

template <>
struct Enumeration<Weight>
    : ListedEnumeration<Weight, static_cast<int>(Weight::Heavy) + 1, kWeightNames> {
    static constexpr const char* kPath = "Test.Weight";
};

template <>
struct Enumeration<Gap> {
    static constexpr const char* kPath = "Test.Gap";
    static constexpr int kCount = 2;
    // Second lies within kCount but gets an empty name, which makes its registration throw.
    static const char* name(Gap gap) { return gap == Gap::First ? "First" : ""; }
};

namespace {

class EnumerationTest : public testing::LuaFixture {
protected:
    EnumerationTest() {
        registerEnumeration<Shade>(vm.classes());
        registerEnumeration<Size>(vm.classes());
        // Binding a function that returns the unregistered Weight succeeds; the failure comes when
        // a script calls it.
        LibraryBinder(vm.classes(), "Probe")
            .function("code", [](Shade shade) { return static_cast<int>(shade); })
            .function("same", [](Size size) { return size; })
            .function("dark", [] { return Shade::Dark; })
            .function("outOfRange", [] { return static_cast<Shade>(7); })
            .function("unregistered", [] { return Weight::Heavy; });
    }
};

TEST_F(EnumerationTest, AParameterTakesOnlyItsEnumerationsValues) {
    EXPECT_EQ(number("return Probe.code(Test.Shade.Light)"), 0);
    EXPECT_EQ(number("return Probe.code(Test.Shade.Dark)"), 1);
    const struct {
        const char* call;
        const char* error;
    } refused[] = {
        {"Probe.code(1)", "bad argument #1 to 'Probe.code' (Shade expected, got number)"},
        {"Probe.code('Dark')", "bad argument #1 to 'Probe.code' (Shade expected, got string)"},
        {"Probe.code(nil)", "bad argument #1 to 'Probe.code' (Shade expected, got nil)"},
        {"Probe.code(Test.Size.Medium)",
         "bad argument #1 to 'Probe.code' (Shade expected, got Size)"},
        {"Probe.code(Test.Shade)", "bad argument #1 to 'Probe.code' (Shade expected, got table)"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(errorOf(c.call), c.error) << c.call;
}

TEST_F(EnumerationTest, AResultIsTheEnumerationsOneValueObject) {
    // rawequal bypasses an __eq metamethod, so this holds only if both sides are the very same
    // object.
    EXPECT_TRUE(truth("rawequal(Probe.dark(), Test.Shade.Dark)"));
    EXPECT_TRUE(truth("rawequal(Probe.same(Test.Size.Large), Test.Size.Large)"));
    EXPECT_TRUE(truth("Probe.same(Test.Size.Small) ~= Test.Size.Medium"));
    EXPECT_EQ(text("return tostring(Probe.dark())"), "Dark");
    EXPECT_TRUE(truth("Test.Size.Huge == nil"));
}

TEST_F(EnumerationTest, AValueWithNoObjectIsALuaErrorNamingTheEnumeration) {
    // 7 fits the enumeration's underlying int, so the cast is valid and the lookup of its object
    // fails. The text gives the full path, while argument errors say just Shade.
    EXPECT_EQ(errorOf("Probe.outOfRange()"), "Test.Shade value 7 is not registered for scripts");
    EXPECT_EQ(errorOf("Probe.unregistered()"), "Test.Weight value 1 is not registered for scripts");
}

TEST_F(EnumerationTest, AValueWithoutANameIsRefusedAtRegistration) {
    EXPECT_THROW(registerEnumeration<Gap>(vm.classes()), std::logic_error);
}

}  // namespace
}  // namespace keel::platform
