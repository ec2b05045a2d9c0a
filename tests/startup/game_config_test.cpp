/*
 * Feeds JSON texts to GameConfig::parse and checks both outcomes: a config with defaults for
 * absent fields, or no config and an exact error message.
 */
#include <gtest/gtest.h>

#include <string>

#include "startup/game_config.h"

namespace keel {
namespace {

TEST(GameConfigTest, ReadsEveryFieldAndKeepsDefaultsForAbsentOnes) {
    // 65535 and -2147483648 are the last accepted values at their ends of the ranges, and the
    // unknown "extra" field is ignored.
    auto config = GameConfig::parse(
        R"({"ver":"1.2","ip":"10.0.0.1","port":65535,"build":-2147483648,"extra":[1]})");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->ver, "1.2");
    EXPECT_EQ(config->ip, "10.0.0.1");
    EXPECT_EQ(config->port, 65535);
    EXPECT_EQ(config->build, -2147483648);

    // A number written as 7001.0 is accepted because its value is whole; 80.5 is refused below.
    config = GameConfig::parse(R"({"port":7001.0,"build":2147483647})");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->ip, "");
    EXPECT_EQ(config->port, 7001);
    EXPECT_EQ(config->build, 2147483647);
}

// The values must be checked before they are narrowed: 18446744073709551615 cut to 16 bits would
// pass as port 65535. The message shows the parsed number, so 1e300 reads 1e+300.
TEST(GameConfigTest, NumbersOutsideTheirRangeAreRefusedNamingTheField) {
    struct Refused {
        const char* text;
        const char* error;
    } const rows[] = {
        {R"({"port":1e300})", R"("port" is 1e+300, not a whole number in 0..65535)"},
        {R"({"port":-1})", R"("port" is -1, not a whole number in 0..65535)"},
        {R"({"port":65536})", R"("port" is 65536, not a whole number in 0..65535)"},
        {R"({"port":80.5})", R"("port" is 80.5, not a whole number in 0..65535)"},
        {R"({"port":18446744073709551615})",
         R"("port" is 18446744073709551615, not a whole number in 0..65535)"},
        {R"({"build":2147483648})",
         R"("build" is 2147483648, not a whole number in -2147483648..2147483647)"},
        {R"({"build":-1e10})",
         R"("build" is -10000000000.0, not a whole number in -2147483648..2147483647)"},
        {R"({"port":"80"})", R"("port" has the wrong type)"},
        {R"({"ip":5})", R"("ip" has the wrong type)"},
        {R"([1])", "not a JSON object"},
        {R"({not json)", "not valid JSON"},
    };
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.text);
        // Made anew for each row, so no message is carried over from the row before.
        std::string error;
        EXPECT_FALSE(GameConfig::parse(row.text, &error));
        EXPECT_EQ(error, row.error);
    }
}

}  // namespace
}  // namespace keel
