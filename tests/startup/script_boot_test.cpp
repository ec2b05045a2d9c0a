/*
 * Boots a packaged game and lets its Main print values read through the GameMgr, LuaSdk and
 * ABManager globals, so the log shows that scripts reach the running managers.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "startup/script_classes_install.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

class ScriptBootTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        installScriptClasses();
    }
};

TEST_F(ScriptBootTest, BootedScriptsReachTheManagersThroughTheirGlobals) {
    source("lua/main.lua", R"(
function Main(flag)
    local g = GameMgr.Active
    print('config ' .. g:GetIp() .. ':' .. g:GetPort() .. ' ' .. g:GetVer())
    print('sdk ' .. LuaSdk.Active.m_channel .. ' ' .. LuaSdk.Active.m_name)
    print('bundles ' .. tostring(ABManager.Active:GetABSync('core') ~= nil))
end
)");
    pack();
    CapturingLogSink log;
    bootFirstScene();
    // Main prints this line last, so the other two can be checked without further waiting.
    ASSERT_TRUE(stepUntil([&] { return log.contains("bundles true"); }))
        << "the script bundle is finished when Main runs";
    EXPECT_TRUE(log.contains("config 10.0.0.1:7001 1.0"));
    EXPECT_TRUE(log.contains("sdk 8004 kp"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
}  // namespace keel::test
