/*
 * Builds scenes from JSON and loads them through the shared SceneManager, checking what exists
 * when Awake runs, which mistakes are skipped, and what a load replaces. The fixture registers two
 * component types, which the builder looks up by the "type" text. An asynchronous load moves on
 * with the world's steps: the request starts at 0, stands at 0.9 after the first step and is done
 * after the second, so the tests step twice before looking at the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

// Sees its sibling and its serialised field in Awake.
class Greeter : public Component {
public:
    std::string greeting;
    bool sawPartnerInAwake = false;
    std::string typeName() const override { return "Greeter"; }

protected:
    void Awake() override;
};

class Partner : public Component {
public:
    std::string typeName() const override { return "Partner"; }
};

// Stands below Partner because getComponent needs that type. In kScene the partner is listed after
// the greeter, so this finds it only if the whole scene was built before the first Awake.
void Greeter::Awake() {
    SceneObject* partner = world().find("partner");
    sawPartnerInAwake = partner && partner->getComponent<Partner>();
}

struct SceneTest : ::testing::Test {
    // Runs before each test of the fixture, so the shared registry must accept the same names
    // again.
    SceneTest() {
        auto& registry = ComponentRegistry::shared();
        registry.add<Greeter>(
            "Greeter",
            {{"greeting", ComponentRegistry::field<Greeter>([](Greeter& g, const Json& v) {
                  // get throws when the value isn't a text, as with the 5 in a test below; the
                  // component is kept all the same.
                  g.greeting = v.get<std::string>();
              })}});
        registry.add<Partner>("Partner");
    }
    World world;
};

const char* kScene = R"({"name":"main","objects":[
  {"name":"greeter","components":[{"type":"Greeter","fields":{"greeting":"hi"}}],
   "children":[{"name":"hidden","active":false},{"name":"leaf","position":[1,2,3]}]},
  {"name":"partner","components":[{"type":"Partner"}]}]})";

TEST_F(SceneTest, SceneObjectsExistWithFieldsBeforeAnyAwake) {
    auto roots = SceneBuilder(world).buildScene(Json::parse(kScene));
    ASSERT_EQ(roots.size(), 2u);
    auto* greeter = roots[0]->getComponent<Greeter>();
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(greeter->greeting, "hi");
    EXPECT_TRUE(greeter->sawPartnerInAwake);
    EXPECT_FALSE(roots[0]->findChild("hidden")->activeInHierarchy());
    EXPECT_EQ(roots[0]->findChild("leaf")->position(), (Vec3{1, 2, 3}));
}

TEST_F(SceneTest, UnknownTypesAndFieldsAreLoggedAndSkipped) {
    CapturingLogSink log;
    auto* obj = SceneBuilder(world).instantiate(Json::parse(
        R"({"name":"x","components":[{"type":"Nope"},{"type":"Greeter","fields":{"bad":1,"greeting":5}}]})"));
    ASSERT_NE(obj, nullptr);
    EXPECT_NE(obj->getComponent<Greeter>(), nullptr);
    // One line each for the unknown type "Nope", the unknown field "bad", and the number given for
    // "greeting".
    EXPECT_EQ(log.errors().size(), 3u);
}

TEST_F(SceneTest, SingleLoadReplacesSceneObjectsButKeepsPersistentOnesAdditiveAdds) {
    auto& manager = SceneManager::shared();
    manager.setBuildScenes({kScene, R"({"name":"second","objects":[{"name":"second"}]})"});
    SceneObject& kept = world.createObject("kept");
    // Must come before the first Single load, which would otherwise remove the object with the
    // rest.
    world.keepAcrossSceneLoads(kept);
    ASSERT_TRUE(manager.loadScene(world, 0, SceneLoadMode::Single));

    auto request = manager.loadSceneAsync(world, 1, SceneLoadMode::Single);
    // The call itself loads nothing: before the first step the request is open and its progress is
    // 0.
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->progress(), 0.0f);
    world.step(0.25);
    EXPECT_FLOAT_EQ(request->progress(), 0.9f);
    world.step(0.25);
    EXPECT_TRUE(request->isDone());
    EXPECT_NE(world.find("second"), nullptr);
    EXPECT_EQ(world.find("greeter"), nullptr);
    EXPECT_NE(world.find("kept"), nullptr);

    // Loads the first scene again beside the second; after the two steps objects of both must be
    // found.
    auto additive = manager.loadSceneAsync(world, 0, SceneLoadMode::Additive);
    world.step(0.25);
    world.step(0.25);
    EXPECT_TRUE(additive->isDone());
    EXPECT_NE(world.find("second"), nullptr);
    EXPECT_NE(world.find("greeter"), nullptr);
}

TEST(SceneLoadTest, LoadIntoAWorldThatGoesAwayIsAbandoned) {
    auto& manager = SceneManager::shared();
    manager.setBuildScenes({R"({"name":"s","objects":[{"name":"late"}]})"});
    std::shared_ptr<SceneLoadRequest> request;
    {
        // The world ends with this block while its load is still waiting. The request is held by a
        // shared_ptr outside, so it can be asked afterwards.
        World doomed;
        request = manager.loadSceneAsync(doomed, 0, SceneLoadMode::Single);
    }
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->failed());
    // Stepped twice, as long as a load takes, to show that the abandoned scene doesn't turn up in
    // another world.
    World next;
    next.step(0.25);
    next.step(0.25);
    EXPECT_EQ(next.find("late"), nullptr);
}

TEST_F(SceneTest, UnknownSceneFailsWithALogLine) {
    CapturingLogSink log;
    auto request = SceneManager::shared().loadSceneAsync(world, "missing", SceneLoadMode::Single);
    // An unknown name doesn't throw from the call; the failure is read from the request after the
    // usual two steps.
    world.step(0.25);
    world.step(0.25);
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->failed());
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
}  // namespace keel::platform
