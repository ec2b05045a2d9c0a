/*
 * Drives the packing tool and the player as separate processes and judges them by exit code,
 * output and the files they leave. Most tests write a main script, pack it with the fixture's
 * shared modules and play it for a few frames. Others first make a good content folder and then
 * damage or replace a file in it, to see how the tools take bad data. Exit code 2 stands for wrong
 * arguments and 1 for a run that could not go on, while a script's own code is passed through.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

#include "platform/log/log_value.h"
#include "tool_commands.h"

namespace keel::test {
namespace {

// A game made only of scripts and a configuration, packed and played by the
// real executables.
class PlayerTest : public ::testing::Test {
protected:
    // The sources shared by the tests, without a main script: packAndPlay() or the test itself
    // adds lua/main.lua before packing. A module path in the scripts uses dots for folders, so
    // "x_logic.rules" is lua/x_logic/rules.lua.
    void SetUp() override {
        game_.source("GameConfig.json", R"({"ver":"2.0","ip":"127.0.0.1","port":9000,"build":7})");
        game_.source("lua/x_logic/rules.lua", "return { answer = 42 }\n");
        game_.source("lua/common/util.lua", "return { twice = function(n) return n * 2 end }\n");
    }

    CommandResult packAndPlay(const std::string& mainLua, int frames = 60) {
        game_.source("lua/main.lua", mainLua);
        return game_.packAndPlay(fastFrames(frames));
    }

    PackedGame game_;
};

TEST_F(PlayerTest, GameReachesMainAndUsesModulesJsonAndPatterns) {
    // The failing calls are wrapped in pcall so that Main reaches its last line. Exit code 3 then
    // proves that it did, since neither a normal end nor a failed start gives 3.
    CommandResult played = packAndPlay(R"(
local rules = require("x_logic.rules")
local util = require("common.util")
local cjson = require("cjson")
local safe = require("cjson.safe")
local lpeg = require("lpeg")
function Main(flag)
    print("main got " .. tostring(flag))
    print("rules " .. rules.answer .. " util " .. util.twice(21))
    print("json " .. cjson.encode({ a = 1 }) .. " safe " .. tostring(safe.decode("{bad")))
    print("lpeg " .. tostring(lpeg.match(lpeg.R("09") ^ 1, "123x")))
    local ok, err = pcall(LuaUtils.SaveFile, "a", "b", "c")
    print("error " .. tostring(err))
    ok, err = pcall(function() ABManager.Active:UnLoadAll(1) end)
    print("error " .. tostring(err))
    Engine.Application.Quit(3)
end
)");
    EXPECT_EQ(played.exitCode, 3) << played.output;
    // lpeg.match returns the position after the match, so three digits in "123x" give 4. The colon
    // call to UnLoadAll passes the object along with the 1, which makes the '2' arguments of the
    // last message.
    for (const char* line : {"main got true", "rules 42 util 42", "json {\"a\":1} safe nil",
                             "lpeg 4", "error invalid arguments to method: LuaUtils.SaveFile",
                             "error no overload for method takes '2' arguments"}) {
        EXPECT_NE(played.output.find(line), std::string::npos) << line << "\n" << played.output;
    }
}

TEST_F(PlayerTest, QuitExitsWithItsCodeOr1ForACodeNoProcessCanReturn) {
    struct Quit {
        const char* code;
        int exitCode;
    } const rows[] = {{"0", 0}, {"255", 255}, {"256", 1}, {"-1", 1}};
    for (const Quit& row : rows) {
        SCOPED_TRACE(row.code);
        CommandResult played = packAndPlay(
            std::string("function Main() Engine.Application.Quit(") + row.code + ") end", 30);
        EXPECT_EQ(played.exitCode, row.exitCode) << played.output;
        const bool logged = played.output.find(std::string("exit code ") + row.code +
                                               " is outside 0..255") != std::string::npos;
        // The message must appear for the refused codes and be absent for the others, so the row's
        // exit code serves for both checks.
        EXPECT_EQ(logged, row.exitCode == 1) << played.output;
    }
}

TEST_F(PlayerTest, MissingScriptIsAnErrorNamingItAndThePlayerStopsCleanly) {
    CommandResult played = packAndPlay(R"(
function Main()
    local ok, err = pcall(require, "x_logic.nothing")
    print("missing: " .. tostring(err))
end
)",
                                       30);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    // The script asks for the module with a dot; the slash shows that the error names the path
    // that was looked up. Main catches the error and calls no Quit, so the player ends after its
    // 30 frames with code 0.
    EXPECT_NE(played.output.find("x_logic/nothing"), std::string::npos) << played.output;
}

TEST_F(PlayerTest, BadArgumentsAndMissingContentAreRefused) {
    EXPECT_EQ(run(kPlayer).exitCode, 2);
    EXPECT_EQ(run(kPlayer + " --content").exitCode, 2);
    // The folder does not exist either, yet the result is 2 and not 1: the arguments are checked
    // before the content is looked for.
    EXPECT_EQ(run(kPlayer + " --content " + game_.file("none") + " --frames x").exitCode, 2);
    game_.useContentFolder("none");
    CommandResult missing = game_.play();
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("content folder not found"), std::string::npos) << missing.output;
}

TEST_F(PlayerTest, InspectShowsTheManifestAndFailsOnATruncatedBundle) {
    // Run for the packed files it leaves in the content folder; its result is not looked at.
    packAndPlay("function Main() end", 1);
    CommandResult manifest = run(kPack + " inspect " + game_.file("content/YecnWbxwWwSby"));
    EXPECT_EQ(manifest.exitCode, 0) << manifest.output;
    EXPECT_NE(manifest.output.find("core"), std::string::npos) << manifest.output;
    // Cuts the bundle short inside its data. The tool must fail with exactly one line of output,
    // which the count of newlines checks.
    std::filesystem::resize_file(game_.file("content/core"), 20);
    CommandResult truncated = run(kPack + " inspect " + game_.file("content/core"));
    EXPECT_NE(truncated.exitCode, 0);
    EXPECT_EQ(std::count(truncated.output.begin(), truncated.output.end(), '\n'), 1)
        << truncated.output;
}

// A content folder whose name is not UTF-8 boots, and a preference key that
// is not UTF-8 is refused with a Lua error while every other change is saved.
TEST_F(PlayerTest, NamesThatAreNotUtf8NeverStopThePlayer) {
    // In Lua "\255" is a decimal escape for the byte 0xFF, which cannot occur in UTF-8. The raw
    // string leaves the escape for Lua to read.
    game_.source("lua/main.lua", R"(
function Main()
    local ok, err = pcall(Engine.Preferences.SetInt, "bad\255key", 1)
    print("refused: " .. tostring(err))
    Engine.Preferences.SetInt("coins", 7)
    Engine.Application.Quit(0)
end
)");
    // Set before packing, so that the packer writes to the oddly named folder and the player reads
    // from it.
    game_.useContentFolder("content\xFF");
    ASSERT_EQ(game_.pack().exitCode, 0);
    for (int run_ = 0; run_ < 2; ++run_) {  // the second run boots from the bundle cache
        SCOPED_TRACE(run_);
        CommandResult played = game_.play(fastFrames(30));
        EXPECT_EQ(played.exitCode, 0) << played.output;
        EXPECT_NE(played.output.find("refused: preference key is not UTF-8 text"),
                  std::string::npos)
            << played.output;
    }
    std::ifstream prefs(game_.file("data/prefs.json"));
    // The exact text shows that the refused key left nothing behind, and that the second run,
    // which starts with the saved file in place, gives the same result.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(prefs), {}), R"({"coins":7})");
}

// "-" is standard output, and a link to standard output is written through,
// never replaced by a file.
TEST_F(PlayerTest, EnvelopeDecodeWritesToStandardOutput) {
    // Encodes a known text first, so both decodes below can be compared with it byte for byte. Any
    // message mixed into the output would fail them.
    write(game_.file("plain"), "payload bytes");
    ASSERT_EQ(run(kPack + " envelope encode " + game_.file("plain") + " " + game_.file("wrapped"))
                  .exitCode,
              0);
    // Runs inside the test's folder so that a tool taking "-" as a file name would create it
    // there, where the check below looks for it.
    CommandResult dash =
        run("cd " + game_.temp().path() + " && " + kPack + " envelope decode wrapped -");
    EXPECT_EQ(dash.exitCode, 0) << dash.output;
    EXPECT_EQ(dash.output, "payload bytes");
    EXPECT_FALSE(std::filesystem::exists(game_.file("-")));

    const std::string link = game_.file("out");
    std::filesystem::create_symlink("/dev/stdout", link);
    CommandResult linked = run(kPack + " envelope decode " + game_.file("wrapped") + " " + link);
    EXPECT_EQ(linked.exitCode, 0) << linked.output;
    EXPECT_EQ(linked.output, "payload bytes");
    // symlink_status() looks at the link itself and does not follow it. A tool that wrote a new
    // file and renamed it over the path would leave a regular file here.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
}

// A packaged folder may be hostile: build scenes that are nested too deep or
// are no scene documents stop the player with an error line, never a crash.
TEST_F(PlayerTest, BadBuildScenesStopThePlayerWithAnErrorLine) {
    // Makes a complete content folder, whose scene file the loop then overwrites. The loop calls
    // play(), which runs the folder as it stands without packing again.
    packAndPlay("function Main() end", 1);
    // A parser that calls itself for each level, with no limit, could run out of stack on 100000
    // open brackets.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::pair<std::string, const char*> cases[] = {
        {R"({"scenes":[)" + deep + "]}", "build scenes unreadable: "},
        {R"({"scenes":[{"objects":[{"name":5}]}]})",
         "scene '#0' couldn't be loaded: it is not a scene document: objects[0]: \"name\" must "
         "be a text"},
    };
    for (const auto& [scenes, line] : cases) {
        write(game_.file("content/builtin/scenes.json"), scenes);
        CommandResult played = game_.play("--frames 1");
        EXPECT_EQ(played.exitCode, 1) << played.output;
        EXPECT_NE(played.output.find(line), std::string::npos) << played.output;
    }
}

// Names in a packaged scene reach the log as they are: a newline in one must
// not forge a line of its own, nor may a long one fill the log.
TEST_F(PlayerTest, HostileNamesInABuildSceneAreOneShortLogLineEach) {
    packAndPlay("function Main() end", 1);
    // The two characters \n are still an escape here; they turn into a newline when the player
    // parses the JSON.
    const std::string forged = "\\nE [0] forged";
    const std::string huge(5000, 'x');
    // Puts the long name once as a component type and once as a field name, each closed with "end"
    // so that the loop below can see whether the tail survived.
    write(game_.file("content/builtin/scenes.json"),
          R"({"scenes":[{"objects":[{"name":"o","components":[)"
          R"({"type":"Evil)" +
              forged + huge +
              R"(end"},)"
              R"({"type":"Image","fields":{"bad)" +
              forged + huge + R"(end":1}}]}]}]})");
    CommandResult played = game_.play("--frames 1");
    // Unlike a broken scene document, an unknown component or field does not stop the player.
    EXPECT_EQ(played.exitCode, 0) << played.output;
    std::istringstream lines(played.output);
    int shown = 0;
    for (std::string line; std::getline(lines, line);) {
        // A raw newline in a name would make getline() return a line that begins with the forged
        // text.
        EXPECT_NE(line.rfind("E [0] forged", 0), 0u) << line;
        EXPECT_LE(line.size(), platform::kLogLineBytes) << line;
        if (line.find("Evil\\x0aE [0] forged") != std::string::npos ||
            line.find("bad\\x0aE [0] forged") != std::string::npos) {
            // The end of the name and its closing quote are still there although 5000 letters do
            // not fit the limit, so the cut is made in the middle.
            EXPECT_NE(line.find("xend'"), std::string::npos) << line;
            ++shown;
        }
    }
    // One line for the component type and one for the field; without this count the test would
    // pass if neither were logged.
    EXPECT_EQ(shown, 2) << played.output;
}

}  // namespace
}  // namespace keel::test
