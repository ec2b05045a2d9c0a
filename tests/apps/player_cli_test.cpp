/*
 * Exercises the player executable from outside, judging each run by its exit code and printed
 * text. One table covers option errors, script errors and Quit; further tests cover errors during
 * scene loading, building straight from a content source, and a wrong script key. In the rows and
 * tests here, 2 stands for a bad command line, 3 for failing scripts or a failure under
 * --fail-on-error, and 1 for content that can't be used. Each test sets up its own game folders,
 * so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "tool_commands.h"

namespace keel::test {
namespace {

constexpr const char* kGameConfig = R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})";

// Prints each update of the scripts' frames; the third one raises.
constexpr const char* kFailsOnTheThirdUpdate = R"(
local updates = 0
function Main()
    Keel.onUpdate(function()
        updates = updates + 1
        print("update " .. updates)
        if updates == 3 then error("the third update fails") end
    end)
end
)";

// keel-player's command line and exit codes, on the real executable. Each
// case with a main.lua packs it, then runs the player with the options, where
// {content} and {data} stand for the packed and the persistent folder.
TEST(PlayerCommandLineTest, OptionsAndExitCodes) {
    // A null mainLua means that nothing is packed. Those rows must be settled by the command line
    // alone, since there is no content behind {content}.
    struct Case {
        const char* name;
        const char* mainLua;
        std::string options;
        int exitCode;
        std::string seen;     // a line of the output (stdout only when stdoutOnly)
        std::string notSeen;  // text the output must not hold; empty: none
        bool stdoutOnly = false;
    };
    const std::string content = "--content {content}";
    // Several rows sit on an edge. 18446744073709551616 is 2 to the power of 64, one more than an
    // unsigned 64-bit number holds, so it must be refused and not wrap to 0. The two rows with the
    // failing third update differ only in --fail-on-error: without it "update 4" must appear and
    // the code is 0, with it "update 4" must be absent and the code is 3.
    const Case cases[] = {
        {"help", nullptr, "--help", 0, "usage: keel-player --content DIR [OPTION...]\n", "", true},
        {"short help among other options", nullptr, content + " -h --bogus", 0,
         "  --fail-on-error ", "", true},
        {"misspelt option", nullptr, "--contnet x", 2, "keel-player: unknown option '--contnet'\n",
         "", false},
        {"option of many lines", nullptr, "\"$(printf -- '--a\\nb')\"", 2,
         "keel-player: unknown option '--a\\x0ab'\n", "", false},
        {"misspelt option with a value", nullptr, content + " --fsp=30", 2,
         "keel-player: unknown option '--fsp'\n", "", false},
        {"fps out of range", nullptr, content + " --fps 2000", 2,
         "keel-player: --fps must be a whole number from 1 to 1000, not '2000'\n", "", false},
        {"fps of 0 after =", nullptr, content + " --fps=0", 2,
         "keel-player: --fps must be a whole number from 1 to 1000, not '0'\n", "", false},
        {"negative frames", nullptr, content + " --frames -1", 2,
         "keel-player: --frames must be a whole number of 0 or more, not '-1'\n", "", false},
        {"frames beyond 64 bits", nullptr, content + " --frames 18446744073709551616", 2,
         "keel-player: --frames must be a whole number of 0 or more, not "
         "'18446744073709551616'\n",
         "", false},
        {"repeated option", nullptr, content + " --frames 5 --frames=6", 2,
         "keel-player: --frames is given twice\n", "", false},
        {"repeated content", nullptr, content + " --content=x", 2,
         "keel-player: --content is given twice\n", "", false},
        {"option without its value", nullptr, "--content", 2,
         "keel-player: --content needs a value: --content DIR\n", "", false},
        {"option followed by another", nullptr, "--content --frames 5", 2,
         "keel-player: --content needs a value: --content DIR\n", "", false},
        {"no content", nullptr, "--frames 5", 2, "keel-player: --content DIR is required", "",
         false},
        {"stray argument", nullptr, content + " extra", 2,
         "keel-player: unexpected argument 'extra'\n", "", false},
        {"flag with a value", nullptr, content + " --fail-on-error=yes", 2,
         "keel-player: --fail-on-error takes no value\n", "", false},
        {"every option as name=value", "function Main() print('main ran') end",
         "--content={content} --data={data} --fps=1000 --frames=30", 0, "main ran", "", false},
        {"main.lua raises while it loads", "error('no good')", content + " --frames 20", 3,
         "no good", "", false},
        {"no Main", "function Mian() end", content + " --frames 20", 3,
         "main.lua defines no function Main", "", false},
        {"Main raises", "function Main() error('main fails') end", content + " --frames 20", 3,
         "main fails", "", false},
        {"Quit decides the code even after an error",
         "function Main() Engine.Application.Quit(5) error('after quit') end",
         content + " --frames 20", 5, "after quit", "", false},
        {"errors after Main leave the frame limit's code", kFailsOnTheThirdUpdate,
         content + " --frames 20", 0, "update 4", "", false},
        {"fail on error ends the run with the failing frame", kFailsOnTheThirdUpdate,
         content + " --frames 20 --fail-on-error", 3, "the third update fails", "update 4", false},
        {"fail on error without errors", "function Main() end",
         content + " --frames 20 --fail-on-error", 0, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so no packed content or persistent data carries over from the
        // row before.
        PackedGame game;
        if (c.mainLua) {
            game.source("GameConfig.json", kGameConfig);
            game.source("lua/main.lua", c.mainLua);
            // Packing must succeed even for the scripts that raise: they compile, and their faults
            // show only when the player runs them.
            ASSERT_EQ(game.pack().exitCode, 0);
        }
        const std::string options = game.withFolders(c.options, {"content", "data"});
        // Rows that play a game run at 1000 frames a second to finish quickly. The option is left
        // out when the row already has --fps, because a repeated option is itself an error with
        // code 2. Rows without a game are run exactly as written.
        const CommandResult result =
            run(kPlayer + " " + options +
                    (c.mainLua && options.find("--fps") == std::string::npos ? " --fps 1000" : ""),
                !c.stdoutOnly);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        // An empty seen is found at position 0 of any output, so the row that leaves it empty
        // checks only the exit code.
        EXPECT_NE(result.output.find(c.seen), std::string::npos) << result.output;
        // An empty string would be found in every output, so the absence check has to be skipped
        // for it.
        if (!c.notSeen.empty()) {
            EXPECT_EQ(result.output.find(c.notSeen), std::string::npos) << result.output;
        }
        if (c.exitCode == 2) {
            // The first newline must also be the last character, which rules out a second line
            // such as a usage text after the message.
            EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << "one line";
        }
    }
}

// An error line while the first scene loads belongs to frame 0: with
// --fail-on-error the run ends before the scripts start. The error is a field
// value the player's reader refuses (keel-pack checks only field names).
TEST(PlayerFailOnErrorTest, CountsTheFirstScenesErrorsAsFrameZeros) {
    // Both rows play the same packed game, so the option is the only difference between them. The
    // row without it shows that the error alone does not stop the scripts.
    PackedGame game;
    game.source("GameConfig.json", kGameConfig);
    // isTrigger gets the string "yes"; the field name is a known one, so packing succeeds and the
    // error first appears in the player.
    game.source("scenes/first.json", R"({"name":"first","objects":[{"name":"Launch",
        "components":[{"type":"Launch"},{"type":"Collider","fields":{"isTrigger":"yes"}}]}]})");
    game.source("lua/main.lua", "function Main() print('main ran') end");
    ASSERT_EQ(game.pack().exitCode, 0);
    struct Row {
        const char* options;
        int exitCode;
        bool mainRuns;
    } const rows[] = {{"", 0, true}, {" --fail-on-error", 3, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options);
        const CommandResult played = game.play(fastFrames(60) + row.options);
        EXPECT_EQ(played.exitCode, row.exitCode) << played.output;
        // The error has to be logged in both rows; the option changes what follows from it, not
        // whether it is reported.
        EXPECT_NE(played.output.find("E [0] "), std::string::npos) << played.output;
        // Compares two truth values, so one check covers both the row where Main must run and the
        // row where it must not.
        EXPECT_EQ(played.output.find("main ran") != std::string::npos, row.mainRuns)
            << played.output;
    }
}

// The edit-run loop: a content source is built into the data folder and run
// by one command, and an edit shows in the next run.
TEST(PlayerContentSourceTest, IsBuiltIntoTheDataFolderAndRunAgainAfterAnEdit) {
    // The same command is run four times on one data folder while the source changes between runs:
    // two good scripts, one that doesn't compile, then a bad scene. The steps build on each other,
    // so their order matters.
    PackedGame game;
    game.source("GameConfig.json", kGameConfig);
    const std::string source = game.file("src");
    const std::string command = kPlayer + " --content " + quoted(source) + " --data " +
                                quoted(game.file("data")) + " " + fastFrames(20);
    for (const char* greeting : {"first", "second"}) {
        SCOPED_TRACE(greeting);
        // Overwrites the script of the previous round. In the second round, a build left over from
        // the first would still print "first" and fail the check.
        game.source("lua/main.lua", std::string("function Main() print('") + greeting + "') end");
        const CommandResult played = run(command);
        EXPECT_EQ(played.exitCode, 0) << played.output;
        EXPECT_NE(played.output.find("I [0] built the content source " + source + " into " +
                                     game.file("data/content-build") + ": "),
                  std::string::npos)
            << played.output;
        // The bracket ends the log prefix and the newline ends the message, so the greeting must
        // be the whole message and not part of a longer line.
        EXPECT_NE(played.output.find(std::string("] ") + greeting + "\n"), std::string::npos)
            << played.output;
    }

    game.source("lua/main.lua", "function Main(\n");
    const CommandResult broken = run(command);
    EXPECT_EQ(broken.exitCode, 1) << broken.output;
    EXPECT_NE(broken.output.find("content source " + source + " does not build: lua/main.lua:2: "),
              std::string::npos)
        << broken.output;

    // Scene documents are checked as keel-pack checks them.
    game.source("lua/main.lua", "function Main() end");
    // The script compiles again at this point, so the failure below has to come from the scene and
    // not from main.lua.
    game.source("bundles/scenes/start/content.json",
                R"({"assets": {"start.scene.json": {"name": "assets/scenes/start.scene"}}})");
    game.source(
        "bundles/scenes/start/start.scene.json",
        R"({"name": "start", "objects": [{"name": "Boot", "components": [{"type": "Bogus"}]}]})");
    const CommandResult bogus = run(command);
    EXPECT_EQ(bogus.exitCode, 1) << bogus.output;
    EXPECT_NE(bogus.output.find("object 'Boot': unknown component type 'Bogus'"), std::string::npos)
        << bogus.output;

    // Uses the data folder of the earlier runs as content. It exists, but its build lies one level
    // down in content-build, so the folder itself has neither layout. A separate data folder keeps
    // the two roles apart.
    const CommandResult neither = run(kPlayer + " --content " + quoted(game.file("data")) +
                                      " --data " + quoted(game.file("data2")));
    EXPECT_EQ(neither.exitCode, 1) << neither.output;
    EXPECT_NE(neither.output.find("is neither a packaged folder (it has no builtin/scenes.json) "
                                  "nor a content source (it has no lua/ folder and no "
                                  "GameConfig.json)"),
              std::string::npos)
        << neither.output;
}

// Scrambled scripts carry no check value: the player tells a wrong script key
// from a script that does not compile.
TEST(PlayerScriptKeyTest, AWrongKeyIsNamedInsteadOfASyntaxError) {
    // The greeting is the scrambled script. main.lua requires it at its top level, so a wrong key
    // already stops the run while main.lua loads, before Main can be called.
    PackedGame game;
    game.source("GameConfig.json", kGameConfig);
    game.source("lua/x_logic/greeting.lua", "return { text = 'hello from the greeting' }\n");
    game.source("lua/main.lua",
                "local greeting = require('x_logic.greeting')\n"
                "function Main() print(greeting.text) end\n");
    ASSERT_EQ(game.pack().exitCode, 0);

    // The control run: it proves that the packed script is good, so the failure in the next run
    // can only come from the key.
    const CommandResult right = game.play(fastFrames(20));
    EXPECT_EQ(right.exitCode, 0) << right.output;
    EXPECT_NE(right.output.find("hello from the greeting"), std::string::npos) << right.output;

    const CommandResult wrong = game.play(fastFrames(20), "KEEL_SCRIPT_KEY=0102030405060708");
    EXPECT_EQ(wrong.exitCode, 3) << wrong.output;
    EXPECT_NE(wrong.output.find("script x_logic/greeting does not unscramble with this script key"),
              std::string::npos)
        << wrong.output;
    // Lua's syntax errors quote the offending text after the word "near". Its absence shows that
    // the garbled script was not reported as a syntax error.
    EXPECT_EQ(wrong.output.find("near"), std::string::npos) << wrong.output;
}

}  // namespace
}  // namespace keel::test
