/*
 * Covers how the Lua VM finds, names and runs scripts through a replaceable reader. In most tests
 * the fixture's scripts table stands in for files, and its requested list records the names the
 * reader was asked for, in order. require, dofile, loadfile and runScript are checked for name
 * handling, caching and error text. The last test leaves the VM out and calls the folder-based
 * reader directly.
 */
#include <stdexcept>

#include "lua_fixture.h"
#include "platform/log/log.h"
#include "support/temp_folder.h"

namespace keel::platform {
namespace {

using Scripts = testing::LuaFixture;

TEST_F(Scripts, RequireAsksTheReaderWithSlashesAndCachesTheModule) {
    // The chunk receives the module name as its vararg, still with dots, although the reader is
    // asked with slashes.
    scripts["game/battle/unit"] = "local name = ... return { name = name }";
    EXPECT_EQ(text("return require('game.battle.unit').name"), "game.battle.unit");
    EXPECT_TRUE(truth("rawequal(require 'game.battle.unit', require 'game.battle.unit')"));
    // Three require calls lead to one request, because later ones are answered from the module
    // cache.
    EXPECT_EQ(requested, std::vector<std::string>{"game/battle/unit"});
}

TEST_F(Scripts, AMissingScriptIsALuaErrorNamingIt) {
    EXPECT_EQ(errorOf("require 'x_logic.foo'"), "cannot find script 'x_logic/foo'");
    EXPECT_EQ(errorOf("dofile 'nope.lua'"), "cannot find script 'nope.lua'");
    EXPECT_EQ(errorOf("loadfile 'nope.lua'"), "cannot find script 'nope.lua'");
    const LuaCallResult r = vm.runScript("main.lua");
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.error, "cannot find script 'main.lua'");
}

TEST_F(Scripts, DofileAndLoadfilePassTheNameAsGiven) {
    scripts["cfg.lua"] = "return 40 + 2";
    scripts["bad.lua"] = "return +";
    EXPECT_EQ(number("return dofile('cfg.lua')"), 42);
    EXPECT_EQ(number("return loadfile('cfg.lua')()"), 42);
    // A syntax error comes back as nil plus a message instead of being raised, unlike a missing
    // script. rfind with position 0 tests for a prefix, so the rest of the parser's wording is
    // left open.
    EXPECT_EQ(text("local f, err = loadfile('bad.lua') return tostring(f) .. ' ' .. err")
                  .rfind("nil bad.lua:1:", 0),
              0u);
    // cfg.lua appears twice because dofile and loadfile do not cache.
    EXPECT_EQ(requested, (std::vector<std::string>{"cfg.lua", "cfg.lua", "bad.lua"}));
}

TEST_F(Scripts, RunScriptReportsErrorsWithTheChunkNameAndATraceback) {
    scripts["main.lua"] = "local x = 1\nerror('boom')";
    const LuaCallResult r = vm.runScript("main.lua");
    ASSERT_TRUE(r.failed());
    EXPECT_EQ(r.error.rfind("main.lua:2: boom", 0), 0u) << r.error;
    EXPECT_NE(r.error.find("stack traceback"), std::string::npos);
}

TEST_F(Scripts, WhatTheReaderThrowsReachesTheScript) {
    vm.setScriptReader([](std::string_view) -> std::optional<ScriptSource> {
        // A C++ exception from the reader must arrive as an ordinary Lua error with its message
        // intact.
        throw std::runtime_error("script bundle not loaded");
    });
    EXPECT_EQ(errorOf("require 'a'"), "script bundle not loaded");
}

TEST_F(Scripts, JsonAndLpegNeedNoScript) {
    EXPECT_EQ(text("return require('cjson').encode({1, 2})"), "[1,2]");
    EXPECT_TRUE(truth("require('cjson.safe').decode('{') == nil"));
    EXPECT_EQ(text("local lpeg = require 'lpeg' return lpeg.match(lpeg.C(lpeg.R('az')^1), 'abc1')"),
              "abc");
    // An empty list proves that these modules were found without asking the reader.
    EXPECT_TRUE(requested.empty());
}

TEST_F(Scripts, PrintWritesOneInfoLine) {
    CapturingLogSink log;
    run("print('a', 1, nil, true)");
    EXPECT_EQ(log.infos(), std::vector<std::string>{"a\t1\tnil\ttrue"});
}

TEST(FolderScriptReader, ReadsNameDotLuaBelowItsRoot) {
    test::TempFolder folder;
    folder.write("a/b.lua", "return 1");
    const ScriptReader reader = folderScriptReader(folder.path());
    ASSERT_TRUE(reader("a/b"));
    EXPECT_EQ(reader("a/b")->code, "return 1");
    // The extension is added only where it is lacking, so a/b and a/b.lua name the same file.
    EXPECT_EQ(reader("a/b.lua")->chunkName, "a/b.lua");
    EXPECT_FALSE(reader("a/c"));
}

}  // namespace
}  // namespace keel::platform
