#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/java/java_environment.h"
#include "profile/desktop_java.h"
#include "profile/java_profile.h"
#include "profile/option_file.h"
#include "support/temp_folder.h"
#include "tool_commands.h"

namespace keel::test {
namespace {

// A game that signs in, pays with arguments that must never reach the log,
// then shows an ad and quits with its result.
const char* const kSdkGame = R"lua(
local secret = {"PAYINFO-SECRET", "SID-SECRET", "UID-SECRET", "PRODUCT-SECRET",
                "NAME-SECRET", "PRICE-SECRET", "EXTEND-SECRET"}
local function showAd()
  xxAds.show("a", "b", "c", function(ok, text)
    print("game: ad " .. tostring(ok) .. " [" .. text .. "]")
    Engine.Application.Quit(0)
  end)
end
function Main(flag)
  local c = LuaSdk.Active.m_connector
  c:Bind({
    LoginCallBack = function(t, text)
      print("game: login " .. text)
      c:Pay(unpack(secret))
    end,
    PaySuccessCallBack = function(t, text) print("game: paid " .. text) showAd() end,
    PayFailedCallBack = function(t, text) print("game: pay failed " .. text) showAd() end,
  })
  print("game: init " .. tostring(c:Init()))
  print("game: did " .. tostring(LuaUtils.GetDid()))
  c:Login()
end
)lua";

// Packs the same game afresh for each test; the tests differ in the profile they pass. A failed
// ASSERT in SetUp() keeps the test body from running against a game that was not packed.
class PlayerSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})");
        game.source("lua/main.lua", kSdkGame);
        CommandResult packed = game.pack();
        ASSERT_EQ(packed.exitCode, 0) << packed.output;
    }

    // The extra text is joined on as it is, so it has to begin with a space.
    CommandResult play(const std::string& extra = {}) {
        return game.play(fastFrames(5000) + extra);
    }

    PackedGame game;
    // Refers into game, so it must be declared after it: members are set up in the order of their
    // declaration.
    const TempFolder& temp = game.temp();
};

bool has(const std::string& out, const std::string& text) {
    return out.find(text) != std::string::npos;
}

TEST_F(PlayerSdkTest, TheDefaultProfileSignsInPaysAndRewardsAnAd) {
    CommandResult played = play();
    const std::string& out = played.output;
    EXPECT_EQ(played.exitCode, 0) << out;
    // Looks for each text anywhere in the output and leaves their order open. The payment shows up
    // as a count, 7 arguments, which matches the seven entries of the script's table.
    for (const char* line :
         {"game: init {\"code\":0,\"msg\":\"sandbox\"}", "game: did keel-sandbox-device",
          "game: login "
          "{\"account\":\"sandbox-player\",\"token\":\"sandbox-token\",\"uid\":\"10001\"}",
          "game: paid {\"order\":\"sandbox-order-1\",\"result\":\"success\"}", "game: ad true []",
          "java: new com.tarnHelper()", "java: new com.tarnAds()", ".tq_login()",
          ".tq_pay(7 arguments withheld)", ".tq_show(\"tq\")",
          "java: answer LoginCallBack to '5a0e9c2f7b3d41e8a6f2c9d07b1e4a36': ",
          "java: answer TQCallBack to 'admAds tqConnector': 0"}) {
        EXPECT_TRUE(has(out, line)) << line << "\n" << out;
    }
    // All seven payment values contain this word, so one search covers them, in the game's own
    // prints as well as in the log.
    EXPECT_FALSE(has(out, "SECRET")) << out;
    EXPECT_FALSE(has(out, "E [")) << out;
}

TEST_F(PlayerSdkTest, AProfileDeclinesThePaymentAndWithholdsTheReward) {
    // Only some keys are given; the rest keep their defaults. The exit code is still 0, because
    // the script shows the ad and quits after a failed payment too.
    write(temp.file("profile.json"), R"({"deviceId": "imei-77",
        "login": {"account": "tester", "frames": 0},
        "payment": {"succeed": false, "frames": 3},
        "ad": {"rewarded": false}})");
    CommandResult played = play(" --java-profile " + temp.file("profile.json"));
    const std::string& out = played.output;
    EXPECT_EQ(played.exitCode, 0) << out;
    EXPECT_TRUE(has(out, "game: did imei-77")) << out;
    EXPECT_TRUE(has(out, "\"account\":\"tester\"")) << out;
    EXPECT_TRUE(
        has(out, "game: pay failed {\"reason\":\"declined by the sandbox\",\"result\":\"failed\"}"))
        << out;
    EXPECT_TRUE(has(out, "game: ad false []")) << out;
    EXPECT_FALSE(has(out, "SECRET")) << out;
}

TEST_F(PlayerSdkTest, AProfileThatCannotBeUsedIsOneErrorLineAndExitCode2) {
    // This path is named by several rows below, while the file itself is made or removed in the
    // loop.
    const std::string bad = temp.file("bad.json");
    // One byte over the limit, 16777217 in all, so the size is refused before the blanks could be
    // reported as bad JSON.
    const std::string oversize =
        temp.write("oversize.json", std::string(player::kMaxOptionFileBytes + 1, ' '));
    struct Row {
        std::string path;
        const char* text;  // written to bad.json; nullptr: no file
        const char* reason;
    } const rows[] = {
        {bad, nullptr, "cannot be read: No such file or directory"},
        {bad, "{\"login\": ", "not valid JSON"},
        {bad, "{\"logn\": {}}", "unknown key \"logn\""},
        {bad, "{\"payment\": {\"succeed\": 1}}", "payment.succeed must be true or false"},
        {bad, "[]", "the profile must be a JSON object"},
        {temp.path(), nullptr, "cannot be read: Is a directory"},
        {"/dev/zero", nullptr, "cannot be read: Operation not supported"},
        {oversize, nullptr, "is larger than 16777216 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        // Clears what the row before wrote. Otherwise a row without text could find an old profile
        // and miss its "No such file" case; removing a file that is not there is no error.
        std::filesystem::remove(bad);
        if (row.text)
            write(bad, row.text);
        CommandResult played = play(" --java-profile " + row.path);
        EXPECT_EQ(played.exitCode, 2);
        // Compares the whole output, not a part of it, so a second line or any log text before the
        // error fails the row.
        EXPECT_EQ(played.output,
                  "keel-player: java profile " + row.path + ": " + row.reason + "\n");
    }
}

TEST(JavaProfile, KeysAreCheckedAndLeftOutKeysKeepTheirDefaults) {
    std::string error;
    auto profile = player::parseJavaProfile(R"({"ad": {"frames": 4}, "initResult": "x"})", &error);
    ASSERT_TRUE(profile) << error;
    // Giving ad.frames must not reset its neighbour: rewarded keeps its default of true although
    // the "ad" object is present.
    EXPECT_EQ(profile->ad.frames, 4);
    EXPECT_TRUE(profile->ad.rewarded);
    EXPECT_EQ(profile->initResult, "x");
    EXPECT_EQ(profile->login.account, player::JavaProfile{}.login.account);

    // Writing a profile out and reading it back must give the same text again, which shows that
    // the parser accepts the keys and values toJson() writes.
    auto again = player::parseJavaProfile(profile->toJson(), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->toJson(), profile->toJson());

    // The rows sit just outside the rules: -1 and 100001 around the range 0 to 100000, 1.5 as a
    // number that is not whole. An unknown key is named with its path, as in "ad.reward", and a
    // newline in a key is shown escaped.
    struct Row {
        const char* text;
        const char* reason;
    } const rows[] = {
        {R"({"login": {"frames": -1}})", "login.frames must be a whole number from 0 to 100000"},
        {R"({"login": {"frames": 1.5}})", "login.frames must be a whole number from 0 to 100000"},
        {R"({"ad": {"frames": 100001}})", "ad.frames must be a whole number from 0 to 100000"},
        {R"({"login": {"uid": 5}})", "login.uid must be a text"},
        {R"({"ad": []})", "ad must be a JSON object"},
        {R"({"ad": {"reward": true}})", "unknown key \"ad.reward\""},
        {"{\"a\\nb\": 1}", "unknown key \"a\\nb\""},
        {"", "not valid JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Without this, a message left by the row before could hide a parser that failed and set
        // none.
        error.clear();
        EXPECT_FALSE(player::parseJavaProfile(row.text, &error));
        EXPECT_EQ(error, row.reason);
    }
}

TEST(JavaProfile, LogLinesLeaveThePaymentArgumentsOut) {
    using platform::JavaEvent;
    using platform::JavaValue;
    JavaEvent pay{JavaEvent::Kind::Call,
                  "com.tarnHelper@4",
                  "tq_pay",
                  std::vector<JavaValue>(7, JavaValue::string(std::string("secret"))),
                  {},
                  {}};
    // The name before the dot is the object's text from the event. Only the number of arguments
    // follows, and the same holds below when the call has thrown.
    EXPECT_EQ(player::DesktopJava::describe(pay),
              "java: com.tarnHelper@4.tq_pay(7 arguments withheld)");
    pay.error = "java.lang.IllegalStateException: busy";
    EXPECT_EQ(player::DesktopJava::describe(pay),
              "java: com.tarnHelper@4.tq_pay(7 arguments withheld) threw "
              "java.lang.IllegalStateException: busy");
    JavaEvent enter{JavaEvent::Kind::Call,
                    "com.tarnHelper@4",
                    "tq_enter",
                    {JavaValue::string(std::string("acc"))},
                    {},
                    {}};
    // Other calls do show their arguments, with texts in quotes, so the withholding depends on the
    // method.
    EXPECT_EQ(player::DesktopJava::describe(enter), "java: com.tarnHelper@4.tq_enter(\"acc\")");

    // What the Java side answers is an outside value: one short line.
    JavaEvent answer{JavaEvent::Kind::Message,
                     "Sdk\nE [0] forged",
                     "LoginCallBack",
                     {JavaValue::string("ok\n" + std::string(1000, 'x'))},
                     {},
                     {}};
    const std::string line = player::DesktopJava::describe(answer);
    // Searching backwards from position 0 can match only at the start, which makes this a "starts
    // with" test. The newlines in the object name and in the answer both appear as the four
    // characters \x0a.
    EXPECT_EQ(line.rfind("java: answer LoginCallBack to 'Sdk\\x0aE [0] forged': ok\\x0axxx", 0), 0u)
        << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    // The answer alone has over 1000 characters, so this holds only if it was cut.
    EXPECT_LT(line.size(), 200u) << line;
}

}  // namespace
}  // namespace keel::test
