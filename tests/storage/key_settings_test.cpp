/*
 * Checks how ResMgr reads its two scramble keys from hex text and from environment variables, and
 * that a set key is the one in use. The keys are static state, so the fixture resets them before
 * and after each test. ApplyKeySettings gets its variables through a lookup function, here backed
 * by a map, and a bad variable must leave both keys alone. Later tests follow a set key into a
 * written envelope and a packed store read.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "storage/res_mgr.h"

namespace keel {
namespace {

using Bytes = std::vector<std::uint8_t>;

class KeySettings : public ::testing::Test {
protected:
    void SetUp() override { ResMgr::Reset(); }
    void TearDown() override { ResMgr::Reset(); }

    // A stand-in environment for ApplyKeySettings.
    ResMgr::EnvironmentLookup environment(std::map<std::string, std::string> vars) {
        // The lookup reads the member env, so a later call also changes what an earlier lookup
        // returns. The C strings it hands out point into env and must not be kept beyond that.
        env = std::move(vars);
        return [this](const char* name) -> const char* {
            const auto found = env.find(name);
            return found == env.end() ? nullptr : found->second.c_str();
        };
    }

    std::map<std::string, std::string> env;
};

TEST_F(KeySettings, DefaultsAreTheBuiltInKeys) {
    // Literal bytes, so a changed built-in key fails here; a comparison with defaultEnvelopeKey
    // would follow the change.
    EXPECT_EQ(ResMgr::magic, (ResMgr::EnvelopeKey{0x5A, 0xC3}));
    EXPECT_EQ(ResMgr::res_code,
              (ResMgr::ScriptKey{0x3D, 0x91, 0x7E, 0x22, 0xB4, 0x58, 0xE6, 0x0F}));
}

TEST_F(KeySettings, ParsesHexTextByteByByteInEitherCase) {
    // Two digits make one byte, the high digit first.
    EXPECT_EQ(ResMgr::ParseEnvelopeKey("5ac3"), (ResMgr::EnvelopeKey{0x5A, 0xC3}));
    EXPECT_EQ(ResMgr::ParseEnvelopeKey("5AC3"), (ResMgr::EnvelopeKey{0x5A, 0xC3}));
    EXPECT_EQ(ResMgr::ParseEnvelopeKey("0f00"), (ResMgr::EnvelopeKey{0x0F, 0x00}));
    EXPECT_EQ(ResMgr::ParseScriptKey("0123456789abcDEF"),
              (ResMgr::ScriptKey{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
}

TEST_F(KeySettings, RefusesMalformedHexWithoutRepeatingIt) {
    struct Case {
        bool script;
        std::string text;
        std::string reason;
    };
    // Positions count from 1, and blanks and prefixes get no special treatment: " 5ac" has the
    // right length and fails at the blank, "0x5a" at the x. The 2-byte key needs 4 digits and the
    // 8-byte key 16.
    const std::vector<Case> cases = {
        {false, "", "expected 4 hex digits, got 0 characters"},
        {false, "5ac", "expected 4 hex digits, got 3 characters"},
        {false, "5ac3a", "expected 4 hex digits, got 5 characters"},
        {false, "5ag3", "character 3 is not a hex digit"},
        {false, " 5ac", "character 1 is not a hex digit"},
        {false, "0x5a", "character 2 is not a hex digit"},
        {true, "0123456789abcde", "expected 16 hex digits, got 15 characters"},
        {true, "0123456789abcdef0", "expected 16 hex digits, got 17 characters"},
        {true, "0123456789abcdeZ", "character 16 is not a hex digit"},
        {true, "5ac3", "expected 16 hex digits, got 4 characters"},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool parsed = c.script ? ResMgr::ParseScriptKey(c.text, &error).has_value()
                                     : ResMgr::ParseEnvelopeKey(c.text, &error).has_value();
        EXPECT_FALSE(parsed) << c.text;
        // Comparing the whole message, not a fragment, is what shows that the refused text is not
        // repeated.
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

TEST_F(KeySettings, EnvironmentSetsBothKeys) {
    std::string error;
    EXPECT_TRUE(ResMgr::ApplyKeySettings(
        environment({{"KEEL_ENVELOPE_KEY", "1234"}, {"KEEL_SCRIPT_KEY", "a1a2a3a4a5a6a7a8"}}),
        &error));
    EXPECT_EQ(ResMgr::magic, (ResMgr::EnvelopeKey{0x12, 0x34}));
    EXPECT_EQ(ResMgr::res_code,
              (ResMgr::ScriptKey{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8}));
}

TEST_F(KeySettings, UnsetOrEmptyVariableKeepsItsKey) {
    EXPECT_TRUE(ResMgr::ApplyKeySettings(environment({{"KEEL_ENVELOPE_KEY", "1234"}})));
    EXPECT_EQ(ResMgr::magic, (ResMgr::EnvelopeKey{0x12, 0x34}));
    EXPECT_EQ(ResMgr::res_code, ResMgr::defaultScriptKey);

    EXPECT_TRUE(ResMgr::ApplyKeySettings(
        environment({{"KEEL_ENVELOPE_KEY", ""}, {"KEEL_SCRIPT_KEY", "0000000000000001"}})));
    // An empty value keeps the key now in use, the one set by the first call, and does not bring
    // back the default.
    EXPECT_EQ(ResMgr::magic, (ResMgr::EnvelopeKey{0x12, 0x34}));
    EXPECT_EQ(ResMgr::res_code, (ResMgr::ScriptKey{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(KeySettings, BadVariableNamesItselfAndChangesNoKey) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::string error;
    };
    // In the second case the envelope key is valid but must not take effect, so no key may change
    // until both variables have been parsed.
    const std::vector<Case> cases = {
        {{{"KEEL_ENVELOPE_KEY", "12"}, {"KEEL_SCRIPT_KEY", "a1a2a3a4a5a6a7a8"}},
         "KEEL_ENVELOPE_KEY: expected 4 hex digits, got 2 characters"},
        {{{"KEEL_ENVELOPE_KEY", "1234"}, {"KEEL_SCRIPT_KEY", "a1a2a3a4a5a6a7aX"}},
         "KEEL_SCRIPT_KEY: character 16 is not a hex digit"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ResMgr::ApplyKeySettings(environment(c.vars), &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ResMgr::magic, ResMgr::defaultEnvelopeKey);
        EXPECT_EQ(ResMgr::res_code, ResMgr::defaultScriptKey);
    }
}

TEST_F(KeySettings, EnvelopeWrittenWithASetKeyCarriesItAndOpens) {
    ResMgr::SetEnvelopeKey({0x12, 0x34});
    const Bytes payload{0x00, 0x01, 0x02, 0x03, 0x04};
    const Bytes envelope = ResMgr::encodeByte(payload, -1);

    ASSERT_EQ(envelope.size(), payload.size() + 18);
    EXPECT_EQ(envelope[2], 0x12);
    EXPECT_EQ(envelope[3], 0x34);
    // With rand -1 there is no leading filler, so the payload starts at 8: byte 8 is 0x00 ^ 0x12 =
    // 0x12 and byte 9 is 0x01 ^ 0x34 = 0x35.
    for (std::size_t i = 0; i < payload.size(); ++i)
        EXPECT_EQ(envelope[8 + i], payload[i] ^ (i % 2 ? 0x34 : 0x12)) << "byte " << i;

    // Opened after the key went back to its default: the key travels in the file.
    ResMgr::Reset();
    std::string error;
    EXPECT_EQ(ResMgr::decodeByte(envelope, &error), payload) << error;
}

TEST_F(KeySettings, PackedStoreReadsWithTheSetKey) {
    // Unlike an envelope, this data carries no key: ReadData takes it from ResMgr::magic, so the
    // bytes open only with the key they were written with.
    ResMgr::SetEnvelopeKey({0x0F, 0xF0});
    std::istringstream in(
        std::string{static_cast<char>(0x0F ^ 'h'), static_cast<char>(0xF0 ^ 'i')});
    Bytes buffer(2);
    ASSERT_TRUE(ResMgr::ReadData(in, buffer, 2));
    EXPECT_EQ(buffer, (Bytes{'h', 'i'}));
}

TEST_F(KeySettings, ResetRestoresTheDefaults) {
    ResMgr::SetEnvelopeKey({0x01, 0x02});
    ResMgr::SetScriptKey({1, 2, 3, 4, 5, 6, 7, 8});
    ResMgr::Reset();
    EXPECT_EQ(ResMgr::magic, ResMgr::defaultEnvelopeKey);
    EXPECT_EQ(ResMgr::res_code, ResMgr::defaultScriptKey);
}

}  // namespace
}  // namespace keel
