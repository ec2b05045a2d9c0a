/*
 * Checks that JSON text is measured for nesting before it is accepted, that a refusal gives its
 * reason, and that the ordered parse keeps the order of the text.
 */
#include "platform/json/json_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace keel::platform {
namespace {

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonLimits, CountsNestingOutsideStringsOnly) {
    struct Case {
        std::string text;
        std::size_t depth;
    };
    // Brackets inside strings do not count, even after an escaped quote. Unmatched closers must
    // not push the depth below zero: "]]]][" gives 1.
    const Case cases[] = {
        {"1", 0},       {"{}", 1},    {R"({"a":[{"b":[]}]})", 4}, {R"(["[[[[", "\"{{"])", 1},
        {R"("\\")", 0}, {"]]]][", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonNestingDepth(c.text), c.depth) << c.text;
}

TEST(JsonLimits, ParsesUpToTheBoundAndRefusesDeeperOrBadText) {
    EXPECT_TRUE(parseJsonBounded(nested(kMaxJsonDepth)).has_value());

    std::string error;
    EXPECT_FALSE(parseJsonBounded(nested(100000), &error).has_value());
    EXPECT_EQ(error, "nested deeper than 256 levels");

    // One level deep and cut short, so the syntax is refused and not the depth.
    EXPECT_FALSE(parseOrderedJsonBounded("{\"a\":", &error).has_value());
    EXPECT_EQ(error, "not valid JSON");
}

TEST(JsonLimits, OrderedParseKeepsKeyOrder) {
    // Sorted keys would begin with "a".
    const auto doc = parseOrderedJsonBounded(R"({"z":1,"a":2})");
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->begin().key(), "z");
}

}  // namespace
}  // namespace keel::platform
