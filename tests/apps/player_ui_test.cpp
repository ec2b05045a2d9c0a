/*
 * Checks the player executable from outside, through its exit code and the text it prints on
 * stdout and stderr. One test feeds it bad options and input files and needs no packed game. The
 * other two write a content source into the temp folder, pack it, and run a Lua script that prints
 * what it observes, so pack() has to succeed before player() is called. The expected lines hold
 * exact numbers worked out from the screen size, so a change to a size, position or screen in a
 * script or scene changes them too.
 */
#include <gtest/gtest.h>

#include <string>

#include "profile/option_file.h"
#include "tool_commands.h"

namespace keel::test {
namespace {

// The player's display and scripted pointer input, through the real executables.
class PlayerUiTest : public ::testing::Test {
protected:
    // Puts the frame rate before the caller's options; play() then adds the content and data
    // folders of the same game_, so a test sees the files it wrote itself.
    CommandResult player(const std::string& arguments) {
        return game_.play("--fps 1000 " + arguments);
    }
    // Writes the pointer events to one fixed file and returns its path for --input. A second call
    // overwrites the first text, so each run has to finish before the next input is written.
    std::string input(const std::string& json) {
        write(game_.file("input.json"), json);
        return game_.file("input.json");
    }

    PackedGame game_;
};

TEST_F(PlayerUiTest, BadScreenSizesAndInputFilesStopTheRunWithExitCode2) {
    // arguments, the input file's text (when given, --input names that file),
    // and the line the player prints.
    struct Case {
        std::string arguments;
        // When this is not empty the loop ignores arguments and passes the written file through
        // --input instead, which is why those rows leave arguments empty.
        std::string fileText;
        std::string line;
    };
    const std::string sizes = ": expected WIDTHxHEIGHT, each from 1 to 16384";
    // Common start of the messages about the written file. The path is part of the expected text
    // because the temp folder is only known at run time.
    const std::string file = "keel-player: input file " + game_.file("input.json") + ": ";
    // The rows go from sizes, through files that cannot be read, to content that cannot be used.
    // The row of spaces is one byte over the limit of 16777216, so size alone must reject it.
    // Events are counted from 1 in messages. In the "a\nb" row the raw string leaves the escape to
    // the JSON parser, which makes a real newline of it; the message must show it as \x0a so that
    // it still fits on one line.
    const Case cases[] = {
        {"--screen 0x600", "", "keel-player: --screen 0x600" + sizes},
        {"--screen 800", "", "keel-player: --screen 800" + sizes},
        {"--screen 800x-1", "", "keel-player: --screen 800x-1" + sizes},
        {"--screen 20000x600", "", "keel-player: --screen 20000x600" + sizes},
        {"--input " + game_.file("none.json"), "",
         "keel-player: input file " + game_.file("none.json") +
             ": cannot be read: No such file or directory"},
        {"--input " + game_.temp().path(), "",
         "keel-player: input file " + game_.temp().path() + ": cannot be read: Is a directory"},
        {"--input /dev/zero", "",
         "keel-player: input file /dev/zero: cannot be read: Operation not supported"},
        {"", std::string(player::kMaxOptionFileBytes + 1, ' '),
         file + "is larger than 16777216 bytes"},
        {"", R"({"frame": 1})", file + "must be a list of pointer events"},
        {"", R"([{"frame": 0, "type": "down", "x": 1, "y": 2}])",
         file + "event 1: \"frame\" must be an integer of 1 or more"},
        {"",
         R"([{"frame": 1, "type": "down", "x": 1, "y": 2}, {"frame": 2, "type": "tap", "x": 1, "y": 2}])",
         file + "event 2: \"type\" must be \"down\", \"move\" or \"up\""},
        {"", R"([{"frame": 1, "type": "up", "x": 1}])", file + "event 1: \"y\" is missing"},
        {"", R"([{"frame": 1, "type": "up", "x": 1, "y": 2, "z": 3}])",
         file + "event 1: unknown member \"z\""},
        {"", R"([{"frame": 1, "type": "up", "x": 1, "y": 2, "a\nb": 3}])",
         file + "event 1: unknown member \"a\\x0ab\"\n"},
        {"", R"([{"frame": 1, "type": "up", "x": 1, "y": 1e99}])",
         file + "event 1: \"y\" is out of range"},
        {"", "[1, 2", file + "not JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Whatever the content folder, the options are checked first.
        CommandResult result =
            player(c.fileText.empty() ? c.arguments : "--input " + input(c.fileText));
        EXPECT_EQ(result.exitCode, 2) << result.output;
        // Looks for a part of the output, so a row may give just the start of a message, as "not
        // JSON: " does, where the parser's own detail follows.
        EXPECT_NE(result.output.find(c.line), std::string::npos) << result.output;
    }
}

TEST_F(PlayerUiTest, ScriptedInputClicksAndDragsInAHeadlessRun) {
    game_.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":9000})");
    // The controls are 200 x 40 and sit 150 left and right of the canvas's centre, which is (320,
    // 240) on this screen: the button's centre is x 170 and the slider's 470.
    game_.source("lua/main.lua", R"(
function Main()
    print("screen " .. Engine.Screen.width .. "x" .. Engine.Screen.height)
    Engine.SceneObject.New('Events'):AddComponent('EventSystem')
    local canvas = Engine.SceneObject.New('Canvas')
    canvas:AddComponent('Canvas')
    local function control(name, kind, x)
        local go = Engine.SceneObject.New(name)
        go.transform.parent = canvas.transform
        local rect = go:AddComponent('RectTransform')
        rect.sizeDelta = Engine.Vector2.New(200, 40)
        rect.anchoredPosition = Engine.Vector2.New(x, 0)
        go:AddComponent('Image')
        return go:AddComponent(kind)
    end
    local button = control('Ok', 'Button', -150)
    button.onClick:AddListener(function()
        print("clicked at frame " .. Engine.Time.frameCount)
    end)
    local slider = control('Volume', 'Slider', 150)
    slider.maxValue = 100
    slider.wholeNumbers = true
    slider.onValueChanged:AddListener(function(v) print("volume " .. v) end)
end
)");
    CommandResult packed = game_.pack();
    // Stops the test here, since a run without packed content would only add misleading failures.
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    // 640 x 480: the button spans x 70..270, the slider 370..570, both y 220..260.
    const std::string file = input(R"([
        {"frame": 20, "type": "down", "x": 100, "y": 240},
        {"frame": 21, "type": "up", "x": 100, "y": 240},
        {"frame": 30, "type": "down", "x": 420, "y": 240},
        {"frame": 31, "type": "move", "x": 470, "y": 240},
        {"frame": 32, "type": "move", "x": 520, "y": 240},
        {"frame": 33, "type": "up", "x": 520, "y": 240}
    ])");
    // The script never quits, so the limit of 40 frames ends the run. It must stay above 33, the
    // frame of the last event.
    CommandResult played = player("--screen 640x480 --frames 40 --input " + file);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    // The click counts on release, at frame 21, not on the press at 20. The slider maps x 370..570
    // to 0..100, so 420 gives (420 - 370) / 200 * 100 = 25, 470 gives 50 and 520 gives 75. The
    // first value comes from the press alone, before any move.
    for (const char* line :
         {"screen 640x480", "clicked at frame 21", "volume 25", "volume 50", "volume 75"}) {
        EXPECT_NE(played.output.find(line), std::string::npos) << line << "\n" << played.output;
    }
}

// A start scene adapted to a 1600 x 900 screen against the reference 800 x
// 600 (wider, a = 4/3). In a 400 x 300 panel at the canvas's centre,
// "Centre" stands at (30, -60) by its document position and spreads in x to
// 40; "Corner", anchored at the panel's lower left (-200, -150), starts at
// the same place and spreads the same way, offset (240, 90) from its anchor.
// The script grows the panel to 600 x 500 and reads both again.
TEST_F(PlayerUiTest, AParentResizedByAScriptKeepsTheAdaptedPositions) {
    game_.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})");
    game_.source("bundles/scenes/start/content.json",
                 R"({"assets": {"start.scene.json": {"name": "assets/scenes/start.scene"}}})");
    // Centre gets its place from the object's position, Corner from its anchoredPosition. Both
    // begin at local (30, -60), since Corner's 230 - 200 = 30 and 90 - 150 = -60. The z of 7 on
    // Centre checks that adapting leaves depth alone.
    game_.source("bundles/scenes/start/start.scene.json", R"({"name":"start","objects":[
  {"name":"GameMgr","components":[{"type":"GameMgr"}]},
  {"name":"Canvas","components":[{"type":"Canvas"},
     {"type":"CanvasScaler","fields":{"referenceResolution":[800,600]}}],"children":[
    {"name":"UI","components":[{"type":"UI_AutoAspect"}],"children":[
      {"name":"Panel","components":[{"type":"RectTransform","fields":{"sizeDelta":[400,300]}}],
       "children":[
        {"name":"Centre","position":[30,-60,7],"components":[
          {"type":"RectTransform","fields":{"sizeDelta":[100,40]}},
          {"type":"UIPositionScale","fields":{"ratio":1}}]},
        {"name":"Corner","components":[
          {"type":"RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[0,0],
                                            "anchoredPosition":[230,90]}},
          {"type":"UIButtonScale"}]}]}]}]}]})");
    // Waits five frames before each report, so the first shows the adapted layout and the second
    // would show any further adapting set off by the resize.
    game_.source("lua/main.lua", R"(
local function report(when)
    for _, name in ipairs({"Centre", "Corner"}) do
        local go = Engine.SceneObject.Find(name)
        local p = go.transform.localPosition
        local a = go:GetComponent("RectTransform").anchoredPosition
        print(string.format("%s %s: local %g %g %g, anchored %g %g",
                            when, name, p.x, p.y, p.z, a.x, a.y))
    end
end
function Main()
    Keel.start(function()
        Keel.waitFrames(5)
        report("adapted")
        local panel = Engine.SceneObject.Find("Panel"):GetComponent("RectTransform")
        panel.sizeDelta = Engine.Vector2.New(600, 500)
        Keel.waitFrames(5)
        report("resized")
        Engine.Application.Quit(0)
    end)
end
)");
    CommandResult packed = game_.pack();
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    CommandResult played = player("--screen 1600x900 --frames 400");
    EXPECT_EQ(played.exitCode, 0) << played.output;
    // The x of 30 becomes 30 * 4/3 = 40. The larger panel has its lower left at (-300, -250), so
    // Corner moves to 240 - 300 = -60 and 90 - 250 = -160 with its anchored offset unchanged.
    // Spreading Centre a second time would give about 53.3 instead of 40.
    for (const char* line : {"adapted Centre: local 40 -60 7, anchored 40 -60",
                             "adapted Corner: local 40 -60 0, anchored 240 90",
                             "resized Centre: local 40 -60 7, anchored 40 -60",
                             "resized Corner: local -60 -160 0, anchored 240 90"}) {
        EXPECT_NE(played.output.find(line), std::string::npos) << line << "\n" << played.output;
    }
    // The expected lines could all be there beside a logged error, so error lines are ruled out
    // separately.
    EXPECT_EQ(played.output.find("E ["), std::string::npos) << played.output;
}

}  // namespace
}  // namespace keel::test
