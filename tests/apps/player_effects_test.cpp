/*
 * Plays a small packed game in which a Lua script launches a projectile at a target and prints
 * when it starts and ends. The fixture writes the templates and packs them with the script given
 * by the test, which then judges the player's output. The script quits the game from the
 * projectile's end callback, and the frame count is only an upper limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "tool_commands.h"

namespace keel::test {
namespace {

// A packed game with an effects bundle (a projectile, its hit effect and a
// target as templates) whose scripts launch the projectile from Lua, played by
// keel-player.
class PlayerEffectsTest : public ::testing::Test {
protected:
    CommandResult packAndPlay(const std::string& mainLua, int frames) {
        game_.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})");
        game_.source("bundles/fx/content.json", "{}");
        // hitPrefab names the template written next, so both have to be in the same bundle for the
        // hit effect to appear.
        game_.source("bundles/fx/shot.template.json", R"({"name": "shot",
            "components": [{"type": "MyMoveEffect",
                            "fields": {"hitPrefab": "hit.template", "scale": [1, 1, 1]}}]})");
        game_.source("bundles/fx/hit.template.json", R"({"name": "hit",
            "components": [{"type": "ParticleSystem", "fields": {"duration": 0.5}}]})");
        // The target stands at x = 500, the same point that the script passes to Launch in its
        // list.
        game_.source("bundles/fx/target.template.json", R"({"name": "target",
            "position": [500, 0, 0], "components": [{"type": "MyMoveTarget"}]})");
        game_.source("lua/main.lua", mainLua);
        return game_.packAndPlay(fastFrames(frames));
    }

    PackedGame game_;
};

TEST_F(PlayerEffectsTest, AProjectileLaunchedFromLuaReportsItsEnd) {
    // The script waits a frame at a time until the asset is loaded, and only then fetches the
    // bundle synchronously to instantiate from it.
    CommandResult played = packAndPlay(R"(
function Main()
    Keel.start(function()
        local manager = ABManager.Active
        local op = manager:LoadAssetAsync("fx", "shot.template", Engine.Template)
        while not op.isDone do Keel.waitFrames(1) end
        local bundle = manager:GetABSync("fx")
        local stage = Engine.SceneObject.New("stage")
        local shot = bundle:Instantiate("shot.template", stage)
        local target = bundle:Instantiate("target.template", stage)
        local V = Engine.Vector3.New
        local tw = shot:GetComponent("MyMoveEffect"):Launch(V(0, 0, 0),
            target:GetComponent("MyMoveTarget"), { V(500, 0, 0) }, 0.25, -1, function()
                print("projectile ended, hit effect: " .. tostring(Engine.SceneObject.Find("hit") ~= nil))
                Engine.Application.Quit(0)
            end)
        print("projectile launched: " .. tostring(tw ~= nil))
    end)
end
)",
                                       2000);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    // Exit code 0 doesn't prove that the callback ran, since reaching the frame limit gives 0 as
    // well; the printed lines do.
    const std::size_t launched = played.output.find("projectile launched: true");
    const std::size_t ended = played.output.find("projectile ended, hit effect: true");
    EXPECT_NE(launched, std::string::npos) << played.output;
    EXPECT_NE(ended, std::string::npos) << played.output;
    // Launch must return before the callback fires, so the projectile has to end in a later step
    // and not inside the call.
    EXPECT_LT(launched, ended) << played.output;
    EXPECT_EQ(played.output.find("E ["), std::string::npos) << played.output;
}

}  // namespace
}  // namespace keel::test
