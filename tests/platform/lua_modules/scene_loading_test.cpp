#include <optional>
#include <string>

#include "engine_fixture.h"
#include "platform/scene/scene_manager.h"

namespace keel::platform {
namespace {

class SceneLoadingTest : public testing::EngineFixture {
protected:
    SceneLoadingTest() {
        SceneManager::shared().setBuildScenes({
            R"({"name": "boot", "objects": [{"name": "booted"}]})",
            R"({"name": "extra", "objects": [{"name": "added"}]})",
        });
        source = SceneManager::shared().addSource([](const std::string& name) {
            return name == "lobby" ? std::optional<std::string>(
                                         R"({"name": "lobby", "objects": [{"name": "greeter"}]})")
                                   : std::nullopt;
        });
    }
    ~SceneLoadingTest() override {
        SceneManager::shared().removeSource(source);
        SceneManager::shared().setBuildScenes({});
    }

    int source = 0;
};

TEST_F(SceneLoadingTest, LoadSceneBuildsABuildSceneAtOnce) {
    world.createObject("old");
    run("Engine.SceneManager.LoadScene(0)");
    EXPECT_NE(world.find("booted"), nullptr);
    world.step(0.25);
    EXPECT_EQ(world.find("old"), nullptr) << "a single load unloads the scene before";
}

TEST_F(SceneLoadingTest, AsyncLoadsReportProgressUntilDone) {
    world.createObject("old");
    run("op = Engine.SceneManager.LoadSceneAsync(1, true)");
    EXPECT_TRUE(truth("op.isDone == false and op.progress == 0"));
    EXPECT_TRUE(truth("getmetatable(op).isDone == nil"));
    world.step(0.25);
    EXPECT_EQ(number("return op.progress"), 0.9f);
    world.step(0.25);
    EXPECT_TRUE(truth("op.isDone and op.progress == 1"));
    EXPECT_NE(world.find("added"), nullptr);
    EXPECT_NE(world.find("old"), nullptr) << "additive";

    run("byName = Engine.SceneManager.LoadSceneAsync('lobby')");
    world.step(0.25);
    world.step(0.25);
    EXPECT_TRUE(truth("byName.isDone"));
    world.step(0.25);
    EXPECT_NE(world.find("greeter"), nullptr);
    EXPECT_EQ(world.find("old"), nullptr);
}

}  // namespace
}  // namespace keel::platform
