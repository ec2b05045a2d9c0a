#include <gtest/gtest.h>

#include "game_fixture.h"
#include "script_host/lua_debug_log.h"
#include "startup/script_classes_install.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

class DebugLineTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        installScriptClasses();
        LuaDebugLog::clearRecentLines();
    }
    void TearDown() override {
        LuaDebugLog::clearRecentLines();
        LuaDebugLog::setEnabled(true);
        GameFixture::TearDown();
    }
};

// The registration ends with its debug line, after the declared types, and
// the booted scripts can read it back.
TEST_F(DebugLineTest, RegistrationWritesItsCostToTheDebugLogThatScriptsRead) {
    source("lua/main.lua", R"(
function Main()
    for _, line in ipairs(DebugLog.Lines()) do
        local seconds = line:match('^Register lua type cost time: (.+)$')
        if seconds then print('cost ' .. tostring(tonumber(seconds) ~= nil)) end
    end
end
)");
    pack();
    CapturingLogSink log;
    bootFirstScene();
    // The game manager switches the debug log off as it starts; on again
    // before its VM starts, the log keeps the line.
    ASSERT_TRUE(stepUntil([] { return GameMgr::Active.get() != nullptr; }));
    LuaDebugLog::setEnabled(true);
    ASSERT_TRUE(stepUntil([&] { return log.contains("cost true"); }));
    int lines = 0;
    for (const std::string& line : log.infos())
        lines += line.rfind("Register lua type cost time: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
}  // namespace keel::test
