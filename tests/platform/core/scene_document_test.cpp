/*
 * Sends malformed and sound scene documents through the checker, the builder and the scene
 * manager, and expects a bad one to give one error line and no new objects. The shared table feeds
 * both the parameterised fixture and the template test, so a new row is tried on each route. Later
 * tests cover texts refused before the checker, an exception during building, and the deepest
 * allowed tree. The scene manager and component registry are shared by all tests, so what a test
 * puts in the manager is taken out again at its end.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/json/json_limits.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_document.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "support/malformed_scenes.h"
#include "support/small_stack.h"

namespace keel::platform {
namespace {

using test::chainOf;
using test::MalformedScene;
using test::sceneOf;

bool mentions(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class MalformedSceneTest : public ::testing::TestWithParam<MalformedScene> {
protected:
    // Parses afresh on each call. A row's text must be valid JSON, because its fault lies in the
    // shape of the document; a syntax error would throw here, before the checker is reached.
    Json document() const { return Json::parse(GetParam().document); }

    World world;
    CapturingLogSink log;
};

TEST_P(MalformedSceneTest, TheCheckerNamesTheFault) {
    const auto fault = sceneDocumentFault(document());
    ASSERT_TRUE(fault);
    EXPECT_TRUE(mentions(*fault, GetParam().fault)) << *fault;
    // The fault becomes part of a single log line, so it must hold no line break.
    EXPECT_FALSE(mentions(*fault, "\n")) << *fault;
}

TEST_P(MalformedSceneTest, TheBuilderBuildsNothingAndLogsOneLine) {
    std::vector<SceneObject*> roots;
    EXPECT_NO_THROW(roots = SceneBuilder(world).buildScene(document()));
    EXPECT_TRUE(roots.empty());
    EXPECT_EQ(world.objectCount(), 0u);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(mentions(log.errors()[0], GetParam().fault)) << log.errors()[0];
}

// A load of the document ends, reports done and failed, names the scene, and
// leaves the scene it would have replaced as it was.
TEST_P(MalformedSceneTest, ALoadOfItFailsAndKeepsTheWorldAsItWas) {
    auto& manager = SceneManager::shared();
    // Copies the text into the callback, which the manager keeps until removeSource. Any name but
    // "bad" gets nullopt, meaning this source has no such scene.
    const int source = manager.addSource([text = GetParam().document](const std::string& name) {
        return name == "bad" ? std::optional<std::string>(text) : std::nullopt;
    });
    SceneObject& old = world.createObject("old");
    auto request = manager.loadSceneAsync(world, "bad", SceneLoadMode::Single);
    // The load advances with the world's frames, and the checks below need it to have ended within
    // these three.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NO_THROW(world.step(0.25));
    // Removed before the checks, since a failing ASSERT returns at once and would leave the source
    // in the shared manager for later tests.
    manager.removeSource(source);
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->failed());
    // Progress reaches 1 on failure too, so code that waits for full progress doesn't wait for
    // ever.
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(world.find("old"), &old);
    EXPECT_EQ(world.objectCount(), 1u);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(mentions(log.errors()[0],
                         "scene 'bad' couldn't be loaded: it is not a scene "
                         "document: "))
        << log.errors()[0];
    EXPECT_TRUE(mentions(log.errors()[0], GetParam().fault)) << log.errors()[0];
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedSceneTest, ::testing::ValuesIn(test::kMalformedScenes),
                         [](const ::testing::TestParamInfo<MalformedScene>& info) {
                             return test::testNameOf(info.param);
                         });

TEST(SceneDocumentTest, SoundDocumentsPass) {
    EXPECT_FALSE(sceneDocumentFault(Json::parse(R"({"objects":[]})")));
    // Covers what must be let through: 3e38, which still fits a float (the largest is about
    // 3.4e38), an unknown key "extra", a component without fields, nested values inside fields,
    // and a child without a name.
    EXPECT_FALSE(sceneDocumentFault(Json::parse(sceneOf(
        R"({"name":"a","active":false,"position":[1,-2.5,3e38],"scale":[1,1,1],"extra":{},
            "components":[{"type":"A"},{"type":"B","fields":{"x":[1,{"y":2}]}}],
            "children":[{"children":[]}]})"))));
    // The limit itself is allowed: a chain of exactly kMaxSceneObjectDepth passes.
    EXPECT_FALSE(sceneDocumentFault(Json::parse(sceneOf(chainOf(kMaxSceneObjectDepth)))));
    EXPECT_FALSE(templateFault(Json::parse(R"({"name":"Hero"})")));
    // A template is a single object, so even a list holding one valid object is a fault.
    EXPECT_TRUE(templateFault(Json::parse(R"([{"name":"Hero"}])")));
}

// The bad objects of the table are bad templates: instantiate gives none.
TEST(SceneDocumentTest, ABadTemplateInstantiatesToNoneWithAnErrorLine) {
    for (const MalformedScene& bad : test::kMalformedScenes) {
        const Json doc = Json::parse(bad.document);
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() ||
            doc["objects"].empty()) {
            continue;  // a fault of the scene document itself
        }
        World world;
        SceneObject& parent = world.createObject("parent");
        CapturingLogSink log;
        SceneObject* made = nullptr;
        // Takes the last object of the list, so a row with several objects must have its bad one
        // at the end.
        EXPECT_NO_THROW(made = SceneBuilder(world).instantiate(doc["objects"].back(), &parent))
            << bad.label;
        EXPECT_EQ(made, nullptr) << bad.label;
        // The one object left is the parent; nothing was attached to it.
        EXPECT_EQ(world.objectCount(), 1u) << bad.label;
        ASSERT_EQ(log.errors().size(), 1u) << bad.label;
        EXPECT_TRUE(mentions(log.errors()[0], "template is not a scene object tree: "))
            << log.errors()[0];
    }
}

TEST(SceneDocumentTest, AFaultDeepInATreeStaysAShortLine) {
    // The fault sits in the innermost of 60 objects, 59 child steps below objects[0]. The line
    // shows the first step and the last three and counts the other 55.
    const auto fault = sceneDocumentFault(Json::parse(sceneOf(chainOf(60, R"("name":false)"))));
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault,
              "objects[0].children[0].(55 more).children[0].children[0].children[0]: "
              "\"name\" must be a text");
}

// Loads by name and by build index that never get as far as a document.
TEST(SceneLoadFaultTest, TextsThatAreNoBoundedJsonFailTheLoad) {
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"objects\":[", "scene '#0' couldn't be loaded: it is not valid JSON"},
        {sceneOf(chainOf(30000)),
         "scene '#0' couldn't be loaded: it is nested deeper than 256 "
         "levels"},
    };
    for (const Case& c : cases) {
        World world;
        CapturingLogSink log;
        SceneManager::shared().setBuildScenes({c.text});
        // The direct load reports failure through its return value. The scene was asked for by
        // index, so the log calls it '#0'.
        EXPECT_FALSE(SceneManager::shared().loadScene(world, 0, SceneLoadMode::Single));
        EXPECT_EQ(world.objectCount(), 0u);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_EQ(log.errors()[0], c.reason);
    }
    SceneManager::shared().setBuildScenes({});
}

// Whatever goes wrong while a load builds its scene, the load ends failed and
// the frame goes on.
TEST(SceneLoadFaultTest, AnExceptionWhileBuildingFailsTheLoad) {
    ComponentRegistry::shared().add("Exploding", []() -> std::unique_ptr<Component> {
        throw std::runtime_error("no memory for it");
    });
    World world;
    CapturingLogSink log;
    SceneManager::shared().setBuildScenes(
        {sceneOf(R"({"name":"x","components":[{"type":"Exploding"}]})")});
    auto request = SceneManager::shared().loadSceneAsync(world, 0, SceneLoadMode::Single);
    // The first frame doesn't build yet; the exception comes up in the second, where step must
    // swallow it and fail the request.
    world.step(0.25);
    EXPECT_NO_THROW(world.step(0.25));
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->failed());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0],
              "scene '#0' couldn't be loaded: building it failed: no memory "
              "for it");
    EXPECT_EQ(world.objectCount(), 0u) << "the half-built tree is destroyed";
    SceneManager::shared().setBuildScenes({});
}

// Every walk over a tree of the deepest allowed shape fits a small stack:
// building, activation, destroying a subtree, and the world's teardown.
TEST(SceneDepthTest, TheDeepestAllowedTreeIsBuiltAndTornDownOnASmallStack) {
    // The world lives inside the lambda, so its destructor runs on the small stack as well.
    test::runOnSmallStack(256 * 1024, [] {
        World world;
        CapturingLogSink log;
        const Json doc = Json::parse(sceneOf(chainOf(kMaxSceneObjectDepth, R"("name":"leaf")")));
        auto roots = SceneBuilder(world).buildScene(doc);
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(world.objectCount(), kMaxSceneObjectDepth);
        EXPECT_NE(world.find("leaf"), nullptr);
        roots[0]->setActive(false);
        EXPECT_EQ(world.find("leaf"), nullptr);
        // Needed before the next line: find skips inactive objects, and its result is used there
        // without a null check.
        roots[0]->setActive(true);
        SceneObject* inner = world.find("leaf")->parent()->parent();
        // Removes the leaf, its parent and its grandparent, hence the 3 below. The objects go in
        // the following step, not in this call.
        world.destroy(*inner);
        world.step(0.25);
        EXPECT_EQ(world.objectCount(), kMaxSceneObjectDepth - 3);
        // Adds a second tree of full depth, so the world's teardown meets one that wasn't
        // shortened.
        SceneBuilder(world).buildScene(doc);
        EXPECT_TRUE(log.errors().empty());
    });
}

}  // namespace
}  // namespace keel::platform
