/*
 * Checks scene loading from scripts, at once and over several frames, by build index and by name.
 * The fixture gives the shared scene manager two build scenes and two sources, which are functions
 * that answer a name with the scene's JSON or with nothing. Each test starts a load from Lua,
 * steps the world and looks for objects by name to see what was loaded and what was unloaded.
 * Because the manager outlives each test, the destructor takes all of this out again.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/scene/scene_manager.h"
#include "support/malformed_scenes.h"

namespace keel::platform {
namespace {

class SceneLoadingTest : public testing::EngineFixture {
protected:
    SceneLoadingTest() {
        // Scripts load these by their position: 0 is boot and 1 is extra.
        SceneManager::shared().setBuildScenes({
            R"({"name": "boot", "objects": [{"name": "booted"}]})",
            R"({"name": "extra", "objects": [{"name": "added"}]})",
        });
        // The number returned identifies the source and is needed to remove it later. A name the
        // source doesn't know gives nullopt.
        source = SceneManager::shared().addSource([](const std::string& name) {
            return name == "lobby" ? std::optional<std::string>(
                                         R"({"name": "lobby", "objects": [{"name": "greeter"}]})")
                                   : std::nullopt;
        });
        // Serves two documents that must fail: one has a child whose name is a number, the other
        // is a chain of 30000, far beyond the limit of 256 levels.
        badSource = SceneManager::shared().addSource(
            [](const std::string& name) -> std::optional<std::string> {
                if (name == "mistyped")
                    return test::sceneOf(R"({"name":"a","children":[{"name":5}]})");
                if (name == "too deep")
                    return test::sceneOf(test::chainOf(30000));
                return std::nullopt;
            });
    }
    ~SceneLoadingTest() override {
        SceneManager::shared().removeSource(source);
        SceneManager::shared().removeSource(badSource);
        SceneManager::shared().setBuildScenes({});
    }

    int source = 0;
    int badSource = 0;
};

TEST_F(SceneLoadingTest, LoadSceneBuildsABuildSceneAtOnce) {
    world.createObject("old");
    run("Engine.SceneManager.LoadScene(0)");
    // The new scene's objects exist before any step, while the old ones are checked only after
    // one.
    EXPECT_NE(world.find("booted"), nullptr);
    world.step(0.25);
    EXPECT_EQ(world.find("old"), nullptr) << "a single load unloads the scene before";
}

TEST_F(SceneLoadingTest, AsyncLoadsReportProgressUntilDone) {
    world.createObject("old");
    run("op = Engine.SceneManager.LoadSceneAsync(1, true)");
    EXPECT_TRUE(truth("op.isDone == false and op.progress == 0"));
    // isDone is a value of each operation, so the class table itself must have no entry of that
    // name.
    EXPECT_TRUE(truth("getmetatable(op).isDone == nil"));
    world.step(0.25);
    // Progress is held as a float. 0.9f widened to double is not equal to the double 0.9, so the
    // literal needs its suffix.
    EXPECT_EQ(number("return op.progress"), 0.9f);
    world.step(0.25);
    EXPECT_TRUE(truth("op.isDone and op.progress == 1"));
    EXPECT_NE(world.find("added"), nullptr);
    EXPECT_NE(world.find("old"), nullptr) << "additive";

    run("byName = Engine.SceneManager.LoadSceneAsync('lobby')");
    world.step(0.25);
    world.step(0.25);
    EXPECT_TRUE(truth("byName.isDone"));
    // The load is done before this step; the extra frame gives the old scene time to be unloaded,
    // since this load is not additive.
    world.step(0.25);
    EXPECT_NE(world.find("greeter"), nullptr);
    EXPECT_EQ(world.find("old"), nullptr);
}

// Counts its updates, which shows that an object is still alive and that frames still reach it.
class FrameCounter : public Component {
public:
    int frames = 0;
    std::string typeName() const override { return "FrameCounter"; }

protected:
    void Update() override { ++frames; }
};

// A bad scene of a bundle ends its load done and failed with an error line; the
// scene before it stays, and frames go on.
TEST_F(SceneLoadingTest, ABadSceneFailsItsLoadAndThePlayerGoesOn) {
    world.createObject("old").addComponent<FrameCounter>();
    run("mistyped = Engine.SceneManager.LoadSceneAsync('mistyped')");
    run("deep = Engine.SceneManager.LoadSceneAsync('too deep', true)");
    for (int frame = 0; frame < 4; ++frame)
        ASSERT_NO_THROW(world.step(0.25));
    EXPECT_TRUE(truth("mistyped.isDone and mistyped.progress == 1"));
    EXPECT_TRUE(truth("deep.isDone and deep.progress == 1"));
    ASSERT_NE(world.find("old"), nullptr);
    // One update for each of the four steps: neither failed load skipped a frame or replaced the
    // component.
    EXPECT_EQ(world.find("old")->getComponent<FrameCounter>()->frames, 4);
    // The root of the mistyped scene is valid by itself, but it must not stay behind when its
    // child is refused.
    EXPECT_EQ(world.find("a"), nullptr);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "scene 'mistyped' couldn't be loaded: it is not a scene document: "
                  "objects[0].children[0]: \"name\" must be a text",
                  "scene 'too deep' couldn't be loaded: it is nested deeper than 256 levels"}));
}

}  // namespace
}  // namespace keel::platform
