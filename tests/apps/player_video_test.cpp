#include <gtest/gtest.h>

#include <string>

#include "tool_commands.h"

namespace keel::test {

// Video clips shipped from the content source's videos/ folder: the start
// scene holds two video players, and the scripts prepare and play one clip on
// each, a playable one and one the decoder cannot read.
TEST(PlayerVideoTest, ScriptsPrepareAndPlayClipsPackedFromTheSource) {
    PackedGame game;
    game.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})");
    game.source("videos/intro.json", R"({"length": 0.25})");
    game.source("videos/cuts/broken.json", R"({"error": "cannot decode"})");
    game.source("bundles/scenes/start/content.json",
                R"({"assets":{"start.scene.json":{"name":"assets/scenes/start.scene"}}})");
    game.source("bundles/scenes/start/start.scene.json", R"({"name":"start","objects":[
      {"name":"Screen","components":[{"type":"VideoPlayer"}]},
      {"name":"Corner","components":[{"type":"VideoPlayer"}]},
      {"name":"GameMgr","components":[{"type":"GameMgr"}]}]})");
    game.source("lua/main.lua", R"(
function Main()
  local screen = Engine.SceneObject.Find("Screen")
  LuaUtils.PrepareVideo(screen, "intro", function(ok)
    print("intro prepared: " .. tostring(ok))
    LuaUtils.PlayVideo(screen, function()
      print("intro ended")
      Engine.Application.Quit(0)
    end)
  end)
  LuaUtils.PrepareVideo(Engine.SceneObject.Find("Corner"), "cuts/broken", function(ok)
    print("broken prepared: " .. tostring(ok))
  end)
end
)");
    const CommandResult packed = game.pack();
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    const CommandResult played = game.play(fastFrames(5000));
    EXPECT_EQ(played.exitCode, 0) << played.output;
    const std::string& out = played.output;
    for (const char* line : {"intro prepared: true", "broken prepared: false", "intro ended"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_LT(out.find("intro prepared: true"), out.find("intro ended")) << out;
    EXPECT_EQ(out.find("E ["), std::string::npos) << "no error line\n" << out;
}

// keel-pack refuses a description the player would not read, in one line.
TEST(PlayerVideoTest, KeelPackRefusesABadDescriptionNamingItsFile) {
    PackedGame game;
    game.source("videos/intro.json", R"({"length": 1, "loop": true})");
    const CommandResult packed = game.pack();
    EXPECT_NE(packed.exitCode, 0);
    EXPECT_NE(packed.output.find(
                  "videos/intro.json: not a video clip description: unknown member \"loop\""),
              std::string::npos)
        << packed.output;
    EXPECT_EQ(packed.output.find('\n'), packed.output.size() - 1) << packed.output;
}

}  // namespace keel::test
