#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"
#include "tool_commands.h"

namespace keel::test {
namespace {

// A packed game whose scripts put event-forwarding components on a scene
// object of their own and bind tables to them, played by keel-player.
class PlayerEventsTest : public ::testing::Test {
protected:
    CommandResult packAndPlay(const std::string& mainLua, int frames) {
        write(temp_.file("src/GameConfig.json"),
              R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})");
        write(temp_.file("src/lua/main.lua"), mainLua);
        CommandResult packed =
            run(kPack + " build " + temp_.file("src") + " " + temp_.file("content"));
        EXPECT_EQ(packed.exitCode, 0) << packed.output;
        return run(kPlayer + " --content " + temp_.file("content") + " --data " +
                   temp_.file("data") + " --fps 1000 --frames " + std::to_string(frames));
    }

    TempFolder temp_;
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

}  // namespace
}  // namespace keel::test
