/*
 * Packs small Lua games, plays them with the real player and compares what the scripts printed
 * with the events they should have received. The fixture writes the configuration and the main
 * script into one PackedGame, then packs and plays it for a given number of frames. One test lets
 * the script raise a click itself and follows a behaviour from its start to the quit; the other
 * feeds pointer input from a file. Both judge by the captured output, so the texts printed in the
 * scripts and those in the checks must change together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_commands.h"

namespace keel::test {
namespace {

// A packed game whose scripts put event-forwarding components on a scene
// object of their own and bind tables to them, played by keel-player.
class PlayerEventsTest : public ::testing::Test {
protected:
    // Both sources have to be written before the game is packed. Extra player arguments follow the
    // frame options after one space, which is left out when there are none.
    CommandResult packAndPlay(const std::string& mainLua, int frames,
                              const std::string& arguments = "") {
        game_.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})");
        game_.source("lua/main.lua", mainLua);
        return game_.packAndPlay(fastFrames(frames) + (arguments.empty() ? "" : " " + arguments));
    }

    // Returns the path to hand to --input. Call it before packAndPlay(), because the player is
    // given this path on its command line.
    std::string inputFile(const std::string& json) {
        write(game_.file("input.json"), json);
        return game_.file("input.json");
    }

    PackedGame game_;
};

TEST_F(PlayerEventsTest, ABehaviourBoundFromLuaReceivesItsObjectsEvents) {
    CommandResult played = packAndPlay(R"(
local Actor = {}
Actor.__index = Actor
function Actor:Start() print("actor start") end
function Actor:Update()
    self.frames = self.frames + 1
    if self.frames == 3 then
        print("actor updated 3 times")
        self.go:SetActive(false)
        self.go:SetActive(true)
    end
end
function Actor:OnDisable() print("actor disabled") end
function Actor:OnEnable() print("actor enabled") end
function Actor:OnApplicationQuit() print("actor sees the quit") end

local Button = {}
function Button:OnPointerClick(eventData) print("clicked with " .. tostring(eventData)) end

function Main()
    local go = Engine.SceneObject.New("actor")
    local behaviour = go:AddComponent("LuaBehaviour")
    behaviour:Bind(setmetatable({ frames = 0, go = go }, Actor))
    local trigger = go:AddComponent("LuaEventTrigger")
    trigger:Bind(Button)
    trigger:OnPointerClick(nil)
end
)",
                                       30);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    // The search position moves up to each match, so a line counts only if it stands after the one
    // before it. A missing line leaves the position alone, and the later lines are still checked.
    // The click comes first because Main raises it directly, before the behaviour's Start. The
    // quit line is due although the script calls no Quit: the run ends by its frame count.
    std::size_t at = 0;
    for (const char* line : {"clicked with nil", "actor start", "actor updated 3 times",
                             "actor disabled", "actor enabled", "actor sees the quit"}) {
        const std::size_t found = played.output.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in order\n" << played.output;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(played.output.find("E ["), std::string::npos) << played.output;
}

TEST_F(PlayerEventsTest, ATriggerBoundFromLuaReceivesAPressDragAndReleaseFromScriptedInput) {
    // 640 x 480: the image spans x 220..420 and y 190..290 of the display.
    const std::string input = inputFile(R"([
        {"frame": 20, "type": "down", "x": 300, "y": 240},
        {"frame": 21, "type": "move", "x": 340, "y": 240},
        {"frame": 22, "type": "move", "x": 380, "y": 250},
        {"frame": 23, "type": "up", "x": 380, "y": 250}
    ])");
    CommandResult played = packAndPlay(R"(
local Pad = {}
Pad.__index = Pad
local function report(name)
    return function(self, eventData)
        print(string.format("pad %s at %d,%d dragging %s", name, eventData.position.x,
                            eventData.position.y, tostring(eventData.dragging)))
    end
end
for _, name in ipairs({"OnPointerDown", "OnPointerUp", "OnPointerClick", "OnBeginDrag",
                       "OnDrag", "OnEndDrag"}) do
    Pad[name] = report(name)
end

function Main()
    Engine.SceneObject.New('Events'):AddComponent('EventSystem')
    local canvas = Engine.SceneObject.New('Canvas')
    canvas:AddComponent('Canvas')
    local pad = Engine.SceneObject.New('Pad')
    pad.transform.parent = canvas.transform
    pad:AddComponent('RectTransform').sizeDelta = Engine.Vector2.New(200, 100)
    pad:AddComponent('Image')
    pad:AddComponent('LuaEventTrigger'):Bind(setmetatable({}, Pad))
end
)",
                                       30, "--screen 640x480 --input " + input);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    std::vector<std::string> lines;
    // Cuts out each text from "pad " to the end of its line; going on from at + 1 keeps the search
    // from finding the same match again.
    for (std::size_t at = played.output.find("pad "); at != std::string::npos;
         at = played.output.find("pad ", at + 1)) {
        lines.push_back(played.output.substr(at, played.output.find('\n', at) - at));
    }
    // The move from x 300 to 340 gives both the begin and the first drag, and the flag turns true
    // between the two. The release at 380,250 is still inside the pad, so a click comes with it,
    // between the up and the end of the drag, and the flag is still set in all three.
    const std::vector<std::string> expected = {"pad OnPointerDown at 300,240 dragging false",
                                               "pad OnBeginDrag at 340,240 dragging false",
                                               "pad OnDrag at 340,240 dragging true",
                                               "pad OnDrag at 380,250 dragging true",
                                               "pad OnPointerUp at 380,250 dragging true",
                                               "pad OnPointerClick at 380,250 dragging true",
                                               "pad OnEndDrag at 380,250 dragging true"};
    EXPECT_EQ(lines, expected) << played.output;
    EXPECT_EQ(played.output.find("E ["), std::string::npos) << played.output;
}

}  // namespace
}  // namespace keel::test
