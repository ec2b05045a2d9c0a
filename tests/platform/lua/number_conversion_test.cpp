/*
 * Pins how a double becomes a fixed-width integer, first through the C++ conversions and then
 * through functions bound for Lua. A table gives the expected result of each input at six integer
 * widths, and the first test walks it. The fixture binds functions that return their argument, so
 * what a script gets back shows what the parameter conversion did. The last test checks that a
 * string is refused where a number is due.
 */
#include <cstdint>
#include <limits>
#include <string>

#include "lua_fixture.h"
#include "platform/lua/number_conversion.h"

namespace keel::platform {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
    double in;
    std::int32_t i32;
    // Negative input wraps, so -1.9 gives 4294967295, but the range is clamped first: 5e9 stops at
    // 4294967295, and -3e9 stops at -2147483648, whose low 32 bits read 2147483648.
    std::uint32_t u32;
    // The narrow widths keep the low bits of the clamped 32-bit value: 70000.9 becomes 70000 and
    // then 70000 - 65536 = 4464, while 3e9 becomes 2147483647, whose low 16 bits read -1.
    std::int16_t i16;
    std::uint16_t u16;
    std::int8_t i8;
    std::uint8_t u8;
};

// One row per input: what each parameter width makes of it.
const Case kCases[] = {
    {0.0, 0, 0, 0, 0, 0, 0},
    {1.9, 1, 1, 1, 1, 1, 1},
    {-1.9, -1, 4294967295u, -1, 65535, -1, 255},
    {255.0, 255, 255, 255, 255, -1, 255},
    {300.7, 300, 300, 300, 300, 44, 44},
    {32768.0, 32768, 32768, -32768, 32768, 0, 0},
    {70000.9, 70000, 70000, 4464, 4464, 112, 112},
    {-129.0, -129, 4294967167u, -129, 65407, 127, 127},
    {2147483647.5, 2147483647, 2147483647u, -1, 65535, -1, 255},
    {3e9, 2147483647, 3000000000u, -1, 65535, -1, 255},
    {5e9, 2147483647, 4294967295u, -1, 65535, -1, 255},
    {-2147483648.0, -2147483647 - 1, 2147483648u, 0, 0, 0, 0},
    {-3e9, -2147483647 - 1, 2147483648u, 0, 0, 0, 0},
    {kInf, 2147483647, 4294967295u, -1, 65535, -1, 255},
    {-kInf, -2147483647 - 1, 2147483648u, 0, 0, 0, 0},
    {kNaN, 0, 0, 0, 0, 0, 0},
};

TEST(NumberConversion, EveryWidthFollowsOneRule) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(toInt32(c.in), c.i32);
        EXPECT_EQ(toUint32(c.in), c.u32);
        EXPECT_EQ(toInt16(c.in), c.i16);
        EXPECT_EQ(toUint16(c.in), c.u16);
        EXPECT_EQ(toInt8(c.in), c.i8);
        EXPECT_EQ(toUint8(c.in), c.u8);
    }
}

class BoundNumbers : public testing::LuaFixture {
protected:
    BoundNumbers() {
        LibraryBinder(vm.classes(), "Conv")
            .function("i32", [](std::int32_t v) { return v; })
            .function("u32", [](std::uint32_t v) { return v; })
            .function("i16", [](std::int16_t v) { return v; })
            .function("u8", [](std::uint8_t v) { return v; })
            .function("f", [](float v) { return v; })
            .function("d", [](double v) { return v; });
    }
};

// Scripts get the same conversions as C++ callers.
TEST_F(BoundNumbers, ParametersConvertLikeTheTable) {
    EXPECT_EQ(number("return Conv.i32(-1.9)"), -1);
    EXPECT_EQ(number("return Conv.i32(1e12)"), 2147483647);
    EXPECT_EQ(number("return Conv.i32(0/0)"), 0);
    EXPECT_EQ(number("return Conv.u32(-1)"), 4294967295.0);
    EXPECT_EQ(number("return Conv.u32(1e12)"), 4294967295.0);
    EXPECT_EQ(number("return Conv.i16(32768)"), -32768);
    EXPECT_EQ(number("return Conv.u8(-1)"), 255);
    // 0.25 is exact in a float and so survives the narrower type; 0.1 is not, which is why it goes
    // through the double function below.
    EXPECT_EQ(number("return Conv.f(0.25)"), 0.25);
    EXPECT_EQ(number("return Conv.d(0.1)"), 0.1);
}

TEST_F(BoundNumbers, ANumberParameterTakesOnlyNumbers) {
    // Lua arithmetic would turn '7' into 7, but a bound parameter does not coerce strings.
    EXPECT_EQ(errorOf("Conv.i32('7')"),
              "bad argument #1 to 'Conv.i32' (number expected, got string)");
}

}  // namespace
}  // namespace keel::platform
