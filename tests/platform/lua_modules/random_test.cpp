/*
 * Checks the random numbers that scripts draw: which bounds give integers, what happens at empty
 * or non-finite ranges, and that a seed repeats its draws. Ranges are tested by drawing 200 values
 * in Lua and checking each of them, so no test but the seeded one depends on particular numbers.
 * Scripts and C++ draw from one shared generator.
 */
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/random/random.h"

namespace keel::platform {
namespace {

using RandomModuleTest = testing::EngineFixture;

TEST_F(RandomModuleTest, WholeBoundsGiveIntegersBelowMaxOtherBoundsNumbersWithin) {
    run(R"(
        function draw(min, max)
            local out = {}
            for i = 1, 200 do out[i] = Engine.Random.Range(min, max) end
            return out
        end
        function within(values, min, max, whole)
            for _, v in ipairs(values) do
                if v < min or v > max or (whole and v ~= math.floor(v)) then return false end
            end
            return true
        end)");
    // Two whole bounds leave out the maximum, so a draw from 1 to 7 is at most 6.
    EXPECT_TRUE(truth("within(draw(1, 7), 1, 6, true)"));
    EXPECT_TRUE(truth("within(draw(-3, -1), -3, -2, true)"));
    // A bound with a fraction switches to fractional numbers, and here a draw equal to the maximum
    // is accepted too.
    EXPECT_TRUE(truth("within(draw(0.5, 1.5), 0.5, 1.5, false)"));
    EXPECT_EQ(number("return Engine.Random.Range(3, 3)"), 3);
    EXPECT_EQ(number("return Engine.Random.Range(5, 2)"), 5) << "an empty range gives min";
    EXPECT_TRUE(truth("within(draw(0, 1), 0, 0, true)")) << "whole bounds: an integer below max";
    EXPECT_TRUE(truth("Engine.Random.value >= 0 and Engine.Random.value < 1"));
}

TEST_F(RandomModuleTest, TheSameSeedGivesTheSameDraws) {
    const char* draws = R"(
        Engine.Random.InitState(42)
        local t = {}
        for i = 1, 8 do t[i] = Engine.Random.Range(0, 1000) .. ' ' .. Engine.Random.value end
        return table.concat(t, ',')
    )";
    // The text looks like "n v,n v,...": an integer draw, a space and a fraction, eight times.
    const std::string first = text(draws);
    EXPECT_EQ(text(draws), first);
    // Seeding from C++ must start the same sequence as InitState(42). stoi stops at the first
    // space, so it reads just the first integer draw.
    Random::shared().seed(42);
    EXPECT_EQ(Random::shared().range(0, 1000), std::stoi(first));
}

TEST_F(RandomModuleTest, HostileBoundsAreLuaErrors) {
    for (const char* call : {"Engine.Random.Range(0/0, 1)", "Engine.Random.Range(1, 1/0)",
                             "Engine.Random.Range('a', 1)", "Engine.Random.Range(1)",
                             "Engine.Random.InitState('x')"}) {
        SCOPED_TRACE(call);
        EXPECT_NE(errorOf(call), "<no error>");
    }
    EXPECT_EQ(errorOf("Engine.Random.Range(0/0, 1)"),
              "Engine.Random.Range expects finite numbers, got nan and 1");
}

}  // namespace
}  // namespace keel::platform
