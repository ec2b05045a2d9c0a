/*
 * Checks that iteration follows the order in which keys were put in, through replaced values and
 * erases, and that look-up still works after many erases. keysOf flattens one iteration into a
 * list, so a test compares the whole order at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/containers/ordered_map.h"

namespace keel::platform {
namespace {

std::vector<std::string> keysOf(const OrderedMap<int>& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

TEST(OrderedMap, ReplacingKeepsThePlaceAndErasedKeysComeBackAtTheEnd) {
    OrderedMap<int> map;
    map.set("a", 1);
    map.set("b", 2);
    map.set("c", 3);
    // "a" is already present: its value becomes 10 and it stays first instead of moving behind
    // "c".
    map.set("a", 10);
    EXPECT_TRUE(map.erase("b"));
    EXPECT_FALSE(map.erase("b"));
    map.set("b", 20);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(*map.find("a"), 10);
    EXPECT_EQ(map.size(), 3u);
}

// Enough erases to close the gaps: every key left still finds its own value,
// in the order the keys were put in.
TEST(OrderedMap, ClosingTheGapsKeepsOrderAndLookUp) {
    OrderedMap<int> map;
    std::vector<std::string> kept;
    for (int i = 0; i < 60; ++i)
        map.set("k" + std::to_string(i), i);
    for (int i = 0; i < 60; ++i) {
        // Keeps k0, k3 up to k57, 20 of the 60 keys, with the 40 erases spread between them.
        if (i % 3 == 0)
            kept.push_back("k" + std::to_string(i));
        else
            map.erase("k" + std::to_string(i));
    }
    EXPECT_EQ(keysOf(map), kept);
    for (int i = 0; i < 60; i += 3)
        ASSERT_EQ(*map.find("k" + std::to_string(i)), i);
    map.set("new", -1);
    EXPECT_EQ(keysOf(map).back(), "new");
    EXPECT_EQ(map.find("k1"), nullptr);
}

}  // namespace
}  // namespace keel::platform
