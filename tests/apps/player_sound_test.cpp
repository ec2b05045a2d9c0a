#include <gtest/gtest.h>

#include <string>

#include "tool_commands.h"

namespace keel::test {
namespace {

// The start scene holds a sound manager with two effect channels and four
// clips of its bundle, and a button sound with no button (it plays once, at
// its creation).
const char* const kStartBundle = R"({"assets":{
  "start.scene.json":{"name":"assets/scenes/start.scene"},
  "theme":{"type":"audio clip","name":"assets/audio/theme.ogg","length":2},
  "battle":{"type":"audio clip","name":"assets/audio/battle.ogg","length":3},
  "click":{"type":"audio clip","name":"assets/audio/click.ogg","length":0.25},
  "boom":{"type":"audio clip","name":"assets/audio/boom.ogg","length":0.5}}})";

const char* const kStartScene = R"({"name":"start","objects":[
  {"name":"EventSystem","components":[{"type":"EventSystem"}]},
  {"name":"Sound","components":[{"type":"SoundManager","fields":{"m_sfxChannelsNumber":2,
    "m_myac":[{"_clip":"theme","_volume":0.5},{"_clip":"battle","_volume":1},
              {"_clip":"click","_volume":1},{"_clip":"boom","_volume":0.75}]}}]},
  {"name":"Button","components":[{"type":"UISound","fields":{"m_ClipsName":["click"]}}]},
  {"name":"GameMgr","components":[{"type":"GameMgr"}]}]})";

// Music, effects in each form, an unknown name, a list too long for the
// channels, and an effect that stops the music until it has ended.
const char* const kMain = R"(
function Main()
  local sound = SoundManager.Active
  local FX = SoundManager.FXSettings
  sound:PlayBGM("theme")
  print("boom on channel " .. sound:PlaySoundEffect("boom", false, false))
  sound:PlaySoundEffect("nope")
  sound:PlaySoundEffect({"click", "boom", "click"}, FX.FX_Normal)
  Keel.start(function()
    Keel.waitSeconds(1)
    sound:PlayBGM("battle", true, 0.5, 0.5)
    sound:PlaySoundEffect("boom", FX.FX_StopBGMAuto)
    Keel.waitSeconds(1.5)
    Engine.Application.Quit(0)
  end)
end
)";

TEST(PlayerSoundTest, LogShowsWhatPlayed) {
    PackedGame game;
    game.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})");
    game.source("bundles/scenes/start/content.json", kStartBundle);
    game.source("bundles/scenes/start/start.scene.json", kStartScene);
    game.source("lua/main.lua", kMain);
    CommandResult packed = game.pack();
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    CommandResult played = game.play(fastFrames(10000));
    EXPECT_EQ(played.exitCode, 0) << played.output;
    const std::string& out = played.output;
    const std::string overCapacity =
        "\xe5\x90\x8c\xe6\x97\xb6\xe6\x92\xad\xe6\x94\xbe\xe7\x9a\x84\xe9\x9f\xb3\xe6\x95\x88"
        "\xe8\xb6\x85\xe8\xbf\x87\xe4\xba\x86\xe6\x9c\x80\xe5\xa4\xa7\xe5\x80\xbc\x20\x3a\x20"
        "2";
    for (const std::string& line : {
             std::string("audio: start click on effect 0, volume 1"),  // the button sound
             std::string("audio: start theme on music, volume 0"),
             std::string("boom on channel 1"),
             std::string("audio: start boom on effect 1, volume 0.75"),
             std::string("PlaySoundEffect name is not found : nope"),
             overCapacity,
             std::string("audio: stop click on effect 0, volume 1 (ended)"),
             std::string("audio: stop theme on music, volume 0.5"),
             std::string("audio: start battle on music, volume 0"),
         }) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    // The music comes back only after the effect that stopped it has ended.
    const std::size_t boomEnds = out.rfind("audio: stop boom on effect");
    const std::size_t battleStarts = out.find("audio: start battle on music");
    EXPECT_LT(boomEnds, battleStarts) << out;
    EXPECT_EQ(out.find("audio: start theme on music", out.find("audio: stop theme")),
              std::string::npos)
        << "theme never comes back" << out;
}

}  // namespace
}  // namespace keel::test
