/*
 * Checks the readers that turn JSON values into integers, floats, seconds, vectors and colours,
 * mostly by tables of cases. A reader refuses a value by throwing std::invalid_argument, and the
 * refusal helper turns that into an optional text, so a table can compare the exact reason. Ranged
 * readers take a rule that either refuses or clamps a number outside the range, while a value of
 * the wrong kind is refused under both rules.
 */
#include "platform/scene/field_values.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/json/json.h"

namespace keel::platform {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
// The low end of a float is written as -kFloatMax in the tables, because
// numeric_limits<float>::min() is the smallest positive normal value, not the most negative one.
constexpr float kFloatMax = std::numeric_limits<float>::max();

// The reason a reader gives for refusing the value, or none when it reads it.
template <class Read>
std::optional<std::string> refusal(Read read) {
    // Only std::invalid_argument counts as a refusal. Any other exception passes through and fails
    // the test.
    try {
        read();
        return std::nullopt;
    } catch (const std::invalid_argument& e) {
        return std::string(e.what());
    }
}

struct IntCase {
    const char* json;
    // An empty {} covers the whole int range, and {.lo = 0} leaves the upper end at the largest
    // int. Both ends belong to the range.
    IntRange range;
    OutOfRange rule;
    std::optional<int> read;  // the value read, or none when refused
    // Left empty, and not compared, when a value is read.
    const char* reason;       // the reason when refused
};

TEST(IntInRange, ReadsRefuseOrClampByItsRule) {
    // The large numbers would give wrong results if they were cut down before the range check:
    // 4294967296 is 2^32 and becomes 0 in 32 bits, and 18446744073709551615 is 2^64 - 1 and
    // becomes -1 as a signed 64-bit number, which would clamp to the low end instead of the high
    // one.
    const IntCase cases[] = {
        {"0", {0, 8}, OutOfRange::Refuse, 0, ""},
        {"8", {0, 8}, OutOfRange::Refuse, 8, ""},
        {"9", {0, 8}, OutOfRange::Refuse, std::nullopt, "the integer is out of range 0..8"},
        {"-1", {0, 8}, OutOfRange::Refuse, std::nullopt, "the integer is out of range 0..8"},
        {"9", {0, 8}, OutOfRange::Clamp, 8, ""},
        {"-1", {0, 8}, OutOfRange::Clamp, 0, ""},
        // Integers beyond 32 and 64 bits come to the end of the range, not wrapped.
        {"4294967296", {}, OutOfRange::Clamp, kIntMax, ""},
        {"-4294967296", {}, OutOfRange::Clamp, kIntMin, ""},
        {"18446744073709551615", {}, OutOfRange::Clamp, kIntMax, ""},
        {"-9223372036854775808", {}, OutOfRange::Clamp, kIntMin, ""},
        {"18446744073709551615",
         {.lo = 0},
         OutOfRange::Refuse,
         std::nullopt,
         "the integer is out of range 0..2147483647"},
        // The rule covers range only; a value of the wrong kind is refused either way.
        {"1.5", {0, 8}, OutOfRange::Clamp, std::nullopt, "an integer is needed"},
        {"true", {0, 8}, OutOfRange::Clamp, std::nullopt, "an integer is needed"},
        {"\"3\"", {0, 8}, OutOfRange::Refuse, std::nullopt, "an integer is needed"},
        {"null", {}, OutOfRange::Clamp, std::nullopt, "an integer is needed"},
    };
    for (const IntCase& c : cases) {
        const Json value = Json::parse(c.json);
        // Keeps this 0 when the reader refuses, which is why the value is compared only in the
        // branch that expects a read.
        int read = 0;
        const auto reason = refusal([&] { read = intInRange(value, c.range, c.rule); });
        if (c.read) {
            EXPECT_EQ(reason, std::nullopt) << c.json;
            EXPECT_EQ(read, *c.read) << c.json;
        } else {
            EXPECT_EQ(reason, std::string(c.reason)) << c.json;
        }
    }
}

// Both ends of int still read; one step beyond either is refused, with a reason of its own instead
// of the one that names a range.
TEST(IntField, UnrangedReadRefusesBeyond32Bits) {
    EXPECT_EQ(intField(Json::parse("-2147483648")), kIntMin);
    EXPECT_EQ(intField(Json::parse("2147483647")), kIntMax);
    for (const char* json : {"2147483648", "-2147483649", "18446744073709551615"})
        EXPECT_EQ(refusal([&] { intField(Json::parse(json)); }),
                  std::string("the integer is beyond 32 bits"))
            << json;
}

TEST(SecondsField, ReadsFiniteNumbersOfZeroOrMoreAsDoubles) {
    EXPECT_EQ(secondsField(Json::parse("0")), 0.0);
    EXPECT_EQ(secondsField(Json::parse("0.1")), 0.1) << "kept as a double, not a float";
    // Far beyond a float, so this would not survive a detour through one. Neither would 0.1 above,
    // since the float nearest to 0.1 is a different number from the double.
    EXPECT_EQ(secondsField(Json::parse("1e300")), 1e300);
    // Only the refusal itself is checked here, not its wording. Negative numbers are refused as
    // well as values of the wrong kind.
    for (const char* json : {"-0.5", "-1e300", "\"1\"", "true", "null"})
        EXPECT_NE(refusal([&] { secondsField(Json::parse(json)); }), std::nullopt) << json;
}

struct FloatCase {
    const char* json;
    // An empty {} stands for everything a float can hold, from -kFloatMax to kFloatMax.
    FloatRange range;
    OutOfRange rule;
    std::optional<float> read;
    const char* reason;
};

TEST(FloatInRange, ReadsRefuseOrClampByItsRule) {
    // 1e300 with the range 0..1 is refused as beyond a float, not as out of range, so the float's
    // own limit is tested first under this rule. A caller that matches on the reason depends on
    // that order.
    const FloatCase cases[] = {
        {"0.5", {0, 1}, OutOfRange::Refuse, 0.5f, ""},
        {"1.5", {0, 1}, OutOfRange::Refuse, std::nullopt, "the number is out of range"},
        {"1.5", {0, 1}, OutOfRange::Clamp, 1.0f, ""},
        {"-3", {0, 1}, OutOfRange::Clamp, 0.0f, ""},
        {"7", {0, 1}, OutOfRange::Clamp, 1.0f, ""},
        // Beyond a float: clamped to the float's end, or refused as such.
        {"1e300", {}, OutOfRange::Clamp, kFloatMax, ""},
        {"-1e300", {}, OutOfRange::Clamp, -kFloatMax, ""},
        {"1e300", {}, OutOfRange::Refuse, std::nullopt, "the number is beyond a float"},
        {"1e300", {0, 1}, OutOfRange::Refuse, std::nullopt, "the number is beyond a float"},
        {"true", {}, OutOfRange::Clamp, std::nullopt, "a number is needed"},
        {"[1]", {}, OutOfRange::Clamp, std::nullopt, "a number is needed"},
    };
    for (const FloatCase& c : cases) {
        const Json value = Json::parse(c.json);
        float read = 0;
        const auto reason = refusal([&] { read = floatInRange(value, c.range, c.rule); });
        if (c.read) {
            EXPECT_EQ(reason, std::nullopt) << c.json;
            // Exact comparison works because 0, 0.5, 1 and the float's ends are held without
            // rounding.
            EXPECT_EQ(read, *c.read) << c.json;
        } else {
            EXPECT_EQ(reason, std::string(c.reason)) << c.json;
        }
    }
}

// A wrong shape and a wrong element give different reasons: [1, 2, 3] is refused as a colour for
// its length, [1, 2, 3, 256] for its last channel. An object with two members is not taken for a
// list of two.
TEST(ListFields, ReadTheirShapeAndRefuseAnyOther) {
    EXPECT_EQ(vec2Field(Json::parse("[1, -2.5]")), (Vec2{1, -2.5f}));
    // The 2 shows that the four numbers are not limited to 0..1.
    EXPECT_EQ(vec4Field(Json::parse("[0, 0.5, 1, 2]")), (std::array<float, 4>{0, 0.5f, 1, 2}));
    EXPECT_EQ(rgba8Field(Json::parse("[0, 128, 255, 7]")),
              (std::array<std::uint8_t, 4>{0, 128, 255, 7}));
    const struct {
        const char* json;
        // The readers return different types, so each is wrapped in a lambda that gives only the
        // refusal. The lambdas capture nothing and therefore convert to this plain function
        // pointer. For channels, the 2^64 - 1 case matters because cut to 8 bits it would pass as
        // 255.
        std::optional<std::string> (*read)(const Json&);
        const char* reason;
    } cases[] = {
        {"[1]", [](const Json& v) { return refusal([&] { vec2Field(v); }); },
         "a list of two numbers is needed"},
        {"{\"x\": 1, \"y\": 2}", [](const Json& v) { return refusal([&] { vec2Field(v); }); },
         "a list of two numbers is needed"},
        {"[1, \"2\"]", [](const Json& v) { return refusal([&] { vec2Field(v); }); },
         "a number is needed"},
        {"[1, 2, 3]", [](const Json& v) { return refusal([&] { vec4Field(v); }); },
         "a list of four numbers is needed"},
        {"[1, 2, 3, 1e300]", [](const Json& v) { return refusal([&] { vec4Field(v); }); },
         "the number is beyond a float"},
        {"[1, 2, 3]", [](const Json& v) { return refusal([&] { rgba8Field(v); }); },
         "a list of four integers 0..255 is needed"},
        {"[1, 2, 3, 256]", [](const Json& v) { return refusal([&] { rgba8Field(v); }); },
         "a colour channel is an integer from 0 to 255"},
        {"[1, 2, -1, 0]", [](const Json& v) { return refusal([&] { rgba8Field(v); }); },
         "a colour channel is an integer from 0 to 255"},
        {"[1, 2, 0.5, 0]", [](const Json& v) { return refusal([&] { rgba8Field(v); }); },
         "a colour channel is an integer from 0 to 255"},
        {"[1, 2, 18446744073709551615, 0]",
         [](const Json& v) { return refusal([&] { rgba8Field(v); }); },
         "a colour channel is an integer from 0 to 255"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(Json::parse(c.json)), std::string(c.reason)) << c.json;
}

}  // namespace
}  // namespace keel::platform
