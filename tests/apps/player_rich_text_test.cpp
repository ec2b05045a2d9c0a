#include <gtest/gtest.h>

#include <string>

#include "tool_commands.h"

namespace keel::test {
namespace {

// The start scene: a canvas on an 800 x 600 screen with a 400 x 200 rich
// text in its middle, and a camera for its clicks. The text's icon comes
// from the bundle "icons", which the scene depends on.
const char* const kStartBundle = R"({"dependencies": ["icons"],
  "assets": {"start.scene.json": {"name": "assets/scenes/start.scene"}}})";
const char* const kStartScene = R"({"name":"start","objects":[
  {"name":"GameMgr","components":[{"type":"GameMgr"}]},
  {"name":"events","components":[{"type":"EventSystem"}]},
  {"name":"UICamera","components":[{"type":"Camera"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"rich","components":[
      {"type":"RectTransform","fields":{"sizeDelta":[400,200]}},
      {"type":"VeskRichText"}]}]}]})";
const char* const kIcons = R"({"assets": {
  "atlas.png": {"type": "texture", "width": 64, "height": 64},
  "gold.png": {"name": "Assets/ArtRes/UI/gold.png", "type": "sprite", "texture": "atlas",
               "x": 0, "y": 0, "width": 40, "height": 40}}})";

// A click on the link's first letter. The line stands at the top left of the
// widget: x from -200, y from 100 down to 50 (letters of size 50 span 50
// units), which is screen (200.., 350..400).
const char* const kClick = R"([{"frame": 20, "type": "down", "x": 220, "y": 375},
                               {"frame": 21, "type": "up", "x": 220, "y": 375}])";

const char* const kMain = R"(
function Main()
  VeskRichText.getBundle = function(path) return "icons" end
  local rich = Engine.SceneObject.Find("rich"):GetComponent("VeskRichText")
  rich.text = "<url=hello>link</url> <icon=gold>"
  -- A canvas drawn without a camera gives no clicks; the scripts name one.
  rich:SetClick(function(arg) print("link clicked: " .. arg) end, Engine.SceneObject.Find("UICamera"))
  Keel.start(function()
    Keel.waitFrames(40)
    Engine.Application.Quit(0)
  end)
end
)";

// Packs a game whose start scene is the given one, with the scripts' Main
// and the scripted pointer input, and plays it.
CommandResult play(const PackedGame& game, const char* scene, const char* main, const char* input) {
    game.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})");
    game.source("bundles/scenes/start/content.json", kStartBundle);
    game.source("bundles/scenes/start/start.scene.json", scene);
    game.source("bundles/icons/content.json", kIcons);
    game.source("lua/main.lua", main);
    write(game.file("input.json"), input);
    return game.packAndPlay("--screen 800x600 --input " + game.file("input.json") + " " +
                            fastFrames(400));
}

TEST(PlayerRichTextTest, AScriptedClickOnALinkReachesTheScriptsFunction) {
    PackedGame game;
    CommandResult played = play(game, kStartScene, kMain, kClick);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_NE(played.output.find("link clicked: hello"), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find("asset not exit"), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find("E ["), std::string::npos) << played.output;
}

// A chat view: a viewport with a RectMask2D that shows screen x from 300 on,
// holding a row of 400 x 200 in the middle of the screen. The row's first
// link ("link", screen x 200..329) starts left of the viewport, its second
// (screen x 365..494) lies inside it. Under the row, outside the viewport,
// another rich text has its own link where the row's first one is.
const char* const kMaskedScene = R"({"name":"start","objects":[
  {"name":"GameMgr","components":[{"type":"GameMgr"}]},
  {"name":"events","components":[{"type":"EventSystem"}]},
  {"name":"UICamera","components":[{"type":"Camera"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"under","components":[
      {"type":"RectTransform","fields":{"sizeDelta":[400,200]}},
      {"type":"VeskRichText"}]},
    {"name":"view","components":[
      {"type":"RectTransform","fields":{"sizeDelta":[500,600],"anchoredPosition":[150,0]}},
      {"type":"RectMask2D"}],"children":[
      {"name":"row","components":[
        {"type":"RectTransform","fields":{"sizeDelta":[400,200],"anchoredPosition":[-150,0]}},
        {"type":"VeskRichText"}]}]}]}]})";

const char* const kMaskedMain = R"(
function Main()
  local camera = Engine.SceneObject.Find("UICamera")
  local function show(name, text)
    local rich = Engine.SceneObject.Find(name):GetComponent("VeskRichText")
    rich.text = text
    rich:SetClick(function(arg) print("link clicked: " .. arg) end, camera)
  end
  show("under", "<url=under>link</url>")
  show("row", "<url=hidden>link</url>x<url=shown>link</url>")
  Keel.start(function()
    Keel.waitFrames(40)
    Engine.Application.Quit(0)
  end)
end
)";

// A click on the row's first link where the viewport hides it, then one on its second.
const char* const kMaskedClicks = R"([{"frame": 20, "type": "down", "x": 220, "y": 375},
                                      {"frame": 21, "type": "up", "x": 220, "y": 375},
                                      {"frame": 24, "type": "down", "x": 400, "y": 375},
                                      {"frame": 25, "type": "up", "x": 400, "y": 375}])";

TEST(PlayerRichTextTest, AMaskedLinkIgnoresClicksThatAVisibleOneStillGets) {
    PackedGame game;
    CommandResult played = play(game, kMaskedScene, kMaskedMain, kMaskedClicks);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_EQ(played.output.find("link clicked: hidden"), std::string::npos) << played.output;
    EXPECT_NE(played.output.find("link clicked: under"), std::string::npos) << played.output;
    EXPECT_NE(played.output.find("link clicked: shown"), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find("E ["), std::string::npos) << played.output;
}

}  // namespace
}  // namespace keel::test
