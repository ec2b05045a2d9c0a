/*
 * Checks the Lua folder constants against made-up app folders, then boots a game to see how the
 * host's VM names chunks and answers a request for the socket library.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "script_host/lua_const.h"
#include "startup/script_classes_install.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

TEST(LuaConstTest, FoldersFollowTheAppFoldersAndBothSwitchesAreOff) {
    const platform::AppFolders saved = platform::AppFolders::current();
    // The expected paths show the order: "/persistent" is the second folder and leads to
    // luaResDir, "/data" is the third and leads to luaDir.
    platform::AppFolders::current() = {"/content", "/persistent", "/data"};
    EXPECT_EQ(LuaConst::luaDir(), "/data/Lua");
    EXPECT_EQ(LuaConst::bindingLuaDir(), "/data/Keel/Lua");
    EXPECT_EQ(LuaConst::osDir(), "Android");
    EXPECT_EQ(LuaConst::luaResDir(), "/persistent/Android/Lua");
    EXPECT_EQ(LuaConst::zbsDir(), "/persistent/Android/Lua/mobdebug/");
    // The folders are shared by the whole process, so the saved ones go back before anything else
    // uses them.
    platform::AppFolders::current() = saved;

    const platform::LuaVmSettings settings = LuaConst::vmSettings();
    EXPECT_FALSE(settings.openSocketLibrary);
    EXPECT_FALSE(settings.openDebugger);
}

class LuaConstBootTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        installScriptClasses();
    }
};

// The script loader says where it found each script (its asset); the host's VM
// still names every chunk after the name it asked for.
TEST_F(LuaConstBootTest, TheHostsVmNamesChunksAfterRequestedNamesAndHasNoSocketLibrary) {
    source("lua/x_logic/battle/unit.lua", "return debug.getinfo(1, 'S').source");
    source("lua/main.lua", R"(
local mainSource = debug.getinfo(1, 'S').source
function Main()
    print('chunks ' .. mainSource .. ' ' .. require('x_logic.battle.unit'))
    local ok, err = pcall(require, 'socket')
    print('socket ' .. tostring(ok) .. ' ' .. err)
end
)");
    pack();
    CapturingLogSink log;
    bootFirstScene();
    // This line is printed last, so once it is there the "chunks" line checked below is there too.
    ASSERT_TRUE(stepUntil([&] { return log.contains("socket false cannot find script 'socket'"); }))
        << (log.errors().empty() ? "" : log.errors().front());
    EXPECT_TRUE(log.contains("chunks @main.lua @x_logic/battle/unit"));
}

}  // namespace
}  // namespace keel::test
