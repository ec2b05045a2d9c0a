/*
 * Runs the packing tool on a table of command lines and compares exit code, output and the
 * presence of the output folder with what each row expects. The test first prepares three content
 * sources, one good and two that fail to build, and the rows share them. Folder placeholders in a
 * row are filled in just before it runs. The output folder is deleted between rows, so no row
 * depends on an earlier one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tool_commands.h"

namespace keel::test {
namespace {

// keel-pack's command line and exit codes, on the real executable. {src} is
// a content source with a scrambled script, {bad} one whose scrambled script
// does not compile, {odd} one whose scene names a component type the player
// does not register, {out} the output folder.
TEST(PackCommandLineTest, CommandsOptionsAndExitCodes) {
    PackedGame game;
    game.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})");
    game.source("lua/main.lua", "function Main() end\n");
    game.source("lua/x_logic/rules.lua", "return { answer = 42 }\n");
    // Both copies are taken from the finished good source, so each differs from it by a single
    // fault and a failed build can have no other cause.
    std::filesystem::copy(game.file("src"), game.file("bad"),
                          std::filesystem::copy_options::recursive);
    // The doubled "=" sits on the second line of the script, which is the line number the expected
    // message carries.
    write(game.file("bad/lua/x_logic/rules.lua"), "return {\n  answer = = 42\n}\n");
    std::filesystem::copy(game.file("src"), game.file("odd"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(game.file("odd/scenes"));
    write(game.file("odd/scenes/first.json"),
          R"({"objects": [{"name": "Launch", "components": [{"type": "Lanch"}]}]})");
    // Counts and timing vary between runs, so only their form is matched.
    const std::string summary = R"(: \d+ bundles, \d+ files, \d+ bytes in \d+\.\d\d s\n)";
    // The message is used as a regular expression, so its parentheses are escaped; in an ordinary
    // literal that takes two backslashes.
    const std::string notCompiled =
        "lua/x_logic/rules.lua:2: unexpected symbol near '=' \\(the script does not compile\\)\n";
    const std::string unknownType =
        "scenes/first.json: object 'Launch': unknown component type 'Lanch'\n";

    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string output;  // the whole output as a regular expression
        bool stdoutOnly;
    };
    // In the row of many lines, printf puts a real newline into the command name, and the tool
    // must print it as the four characters \x0a so that the message stays on one line. The four
    // backslashes in the literal become two in the expression, which match one in the output.
    const Case cases[] = {
        {"help", "--help", 0, R"(usage: keel-pack \[--envelope-key HEX4\][\s\S]*)", true},
        {"a command's help", "build --help", 0,
         R"(usage: keel-pack \[--envelope-key HEX4\] \[--script-key HEX16\] build SRC OUT\n)",
         true},
        {"no command", "", 2, "keel-pack: no command \\(keel-pack --help lists them\\)\n", false},
        {"misspelt command", "biuld {src} {out}", 2, "keel-pack: unknown command 'biuld'\n", false},
        {"command of many lines", "\"$(printf 'bu\\nild')\" {src} {out}", 2,
         "keel-pack: unknown command 'bu\\\\x0aild'\n", false},
        {"unknown option", "--frobnicate build {src} {out}", 2,
         "keel-pack: unknown option '--frobnicate'\n", false},
        {"unknown option after the command", "build --fast=yes {src} {out}", 2,
         "keel-pack: build: unknown option '--fast'\n", false},
        {"repeated key option", "--script-key 0102030405060708 --script-key=0102030405060708 build",
         2, "keel-pack: --script-key is given twice\n", false},
        {"key option without a value", "--script-key", 2, "keel-pack: --script-key needs a value\n",
         false},
        {"bad key value", "--script-key=zz build {src} {out}", 2,
         "keel-pack: --script-key: expected 16 hex digits, got 2 characters\n", false},
        {"missing argument", "build {src}", 2, "keel-pack: usage: keel-pack build SRC OUT\n",
         false},
        {"unknown envelope mode", "envelope squash {src} {out}", 2,
         "keel-pack: envelope: unknown mode 'squash' \\(encode or decode\\)\n", false},
        {"build with a key given after =", "--script-key=0102030405060708 build {src} {out}", 0,
         "keel-pack: built '[^']*/out'" + summary, true},
        {"publish", "publish {src} {out}", 0, "keel-pack: published '[^']*/out'" + summary, true},
        {"build of a script that does not compile", "build {bad} {out}", 1,
         "keel-pack: build: " + notCompiled, false},
        {"publish of a script that does not compile", "publish {bad} {out}", 1,
         "keel-pack: publish: " + notCompiled, false},
        {"build of an unknown component type", "build {odd} {out}", 1,
         "keel-pack: build: " + unknownType, false},
        {"publish of an unknown component type", "publish {odd} {out}", 1,
         "keel-pack: publish: " + unknownType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder left by an earlier successful row would make the existence check below fail for
        // a row that must write nothing.
        std::filesystem::remove_all(game.file("out"));
        const std::string arguments = game.withFolders(c.arguments, {"src", "bad", "odd", "out"});
        const CommandResult result = run(kPack + " " + arguments, !c.stdoutOnly);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        // regex_match has to consume the whole output, so an extra line before or after the
        // expected one also fails the row.
        EXPECT_TRUE(std::regex_match(result.output, std::regex(c.output))) << result.output;
        // The help rows exit with 0 too, but name no output folder, so they are expected to leave
        // none.
        const bool writes = c.exitCode == 0 && c.arguments.find("{out}") != std::string::npos;
        EXPECT_EQ(std::filesystem::exists(game.file("out")), writes)
            << "only a build or publish that succeeds writes its folder";
    }
}

}  // namespace
}  // namespace keel::test
