/*
 * Builds scene objects from JSON text and checks what arrives in the particle, animator and
 * renderer components. The fixture registers the component types, then sends each document through
 * SceneBuilder, or through SceneTemplate for copies placed under a parent. Faults fall into two
 * kinds: a bad field is logged and leaves its default, while a malformed tree gives null and a
 * logged reason.
 */
#include <gtest/gtest.h>

#include "platform/fx/animator.h"
#include "platform/fx/fx_components.h"
#include "platform/fx/particle_renderer.h"
#include "platform/fx/particle_system.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_template.h"
#include "platform/scene/world.h"
#include "platform/scene/world_pose.h"

namespace keel::platform {
namespace {

class FxDocumentTest : public ::testing::Test {
protected:
    // Has to come before the first build, since the documents name component types by string. It
    // runs anew for each test, so registering repeatedly in one process has to work.
    FxDocumentTest() { registerFxComponents(); }

    SceneObject* build(const char* text) {
        return SceneBuilder(world).instantiate(Json::parse(text));
    }

    World world;
    CapturingLogSink log;
};

TEST_F(FxDocumentTest, TemplatesCarryTheModelsWithTheirFields) {
    SceneObject* root = build(R"({"name": "burst", "rotation": [0, 90, 0], "components": [
        {"type": "ParticleSystem",
         "fields": {"duration": 1.5, "loop": false, "startLifetime": 0.25, "playOnAwake": false}},
        {"type": "ParticleRenderer",
         "fields": {"sortingLayerName": "Effects", "sortingOrder": -3, "lengthScale": 0.5,
                    "materials": [{"name": "spark", "shader": "additive",
                                   "floats": {"_FillPhase": 0.75}}]}},
        {"type": "Animator",
         "fields": {"layers": ["pop"], "states": [{"name": "pop", "length": 0.5, "loop": true}],
                    "speed": 2}},
        {"type": "MeshRenderer", "fields": {"sortingOrder": 4}}]})");
    ASSERT_NE(root, nullptr);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    // Compared as an angle with a tolerance, because converting Euler angles to a rotation brings
    // rounding.
    EXPECT_NEAR(angleBetween(root->transform().localRotation, fromEuler({0, 90, 0})), 0, 1e-3);

    const auto* system = root->getComponent<ParticleSystem>();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->duration(), 1.5f);
    EXPECT_FALSE(system->loop());
    EXPECT_EQ(system->startLifetime(), 0.25f);
    EXPECT_TRUE(system->isStopped()) << "not played on awake";

    auto* particles = root->getComponent<ParticleRenderer>();
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->sortingLayerName(), "Effects");
    EXPECT_EQ(particles->sortingOrder(), -3);
    EXPECT_EQ(particles->lengthScale(), 0.5f);
    // Must stop the test on failure, as the lines below read through the first material.
    ASSERT_EQ(particles->sharedMaterials().size(), 1u);
    EXPECT_EQ(particles->sharedMaterial()->name(), "spark");
    EXPECT_EQ(particles->sharedMaterial()->shader(), "additive");
    EXPECT_EQ(particles->sharedMaterial()->getFloat("_FillPhase"), 0.75f);

    const auto* animator = root->getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // The start state "pop" is named before any state is defined, so the result may not depend on
    // the order of the two fields.
    EXPECT_EQ(animator->currentState(0).name, "pop") << "the layer list came before the states";
    EXPECT_TRUE(animator->currentState(0).loop);
    EXPECT_EQ(animator->speed(), 2.0f);

    const auto* mesh = root->getComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->sortingOrder(), 4);
}

TEST_F(FxDocumentTest, IllTypedFieldsAreLoggedAndLeftAtTheirDefaults) {
    SceneObject* root = build(R"({"components": [
        {"type": "ParticleSystem", "fields": {"duration": "long", "loop": 1, "startLifetime": 1e300}},
        {"type": "ParticleRenderer", "fields": {"sortingOrder": 4294967296, "lengthScale": null,
                                                "materials": [{"floats": {"a": "b"}}]}},
        {"type": "Animator", "fields": {"states": [{"length": 1}], "layers": "pop"}}]})");
    ASSERT_NE(root, nullptr);
    // Three faults each in the particle system and the renderer, two in the animator. 1e300 is a
    // number but too large for a float, and 4294967296 is 2^32, beyond a 32-bit int; in the
    // animator, a state has no name and the layers are no list.
    EXPECT_EQ(log.errors().size(), 8u);
    const auto* system = root->getComponent<ParticleSystem>();
    EXPECT_EQ(system->duration(), 5.0f);
    EXPECT_TRUE(system->loop());
    EXPECT_EQ(system->startLifetime(), 5.0f);
    const auto* particles = root->getComponent<ParticleRenderer>();
    EXPECT_EQ(particles->sortingOrder(), 0);
    EXPECT_EQ(particles->lengthScale(), 2.0f);
    // One bad float inside a material rejects the material list, not just that value.
    EXPECT_TRUE(particles->sharedMaterials().empty());
    EXPECT_EQ(root->getComponent<Animator>()->layerCount(), 0);
}

TEST_F(FxDocumentTest, ARotationThatIsNoVectorIsAFaultOfTheDocument) {
    // Unlike a bad component field, a bad rotation refuses the whole object.
    EXPECT_EQ(build(R"({"rotation": [0, 90]})"), nullptr);
    EXPECT_TRUE(log.contains(
        "template is not a scene object tree: \"rotation\" must be a list of three numbers"));
}

TEST_F(FxDocumentTest, TemplatesInstantiateAtAWorldPoseUnderAParent) {
    auto tree = Json::parse(R"({"name": "spark", "scale": [2, 2, 2],
        "components": [{"type": "ParticleSystem"}], "children": [{"name": "glow"}]})");
    const auto spark = SceneTemplate::fromTree(tree, "spark");
    ASSERT_NE(spark, nullptr);
    SceneObject& parent = world.createObject("parent");
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().localScale = {4, 4, 4};

    // This overload takes a pose in world space, so the local values are worked out from the
    // parent.
    SceneObject* copy = spark->instantiate(world, Pose{{10, 8, 0}, fromEuler({0, 90, 0})}, &parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), &parent);
    EXPECT_EQ(worldPosition(*copy), (Vec3{10, 8, 0}));
    // World y is 8 and the parent sits at 0 with scale 4, so local y is 8 / 4 = 2; x is 10 - 10 =
    // 0.
    EXPECT_EQ(copy->transform().localPosition, (Vec3{0, 2, 0}));
    // 0.5 times the parent's 4 gives the template's scale of 2 in the world.
    EXPECT_EQ(copy->transform().localScale, (Vec3{0.5f, 0.5f, 0.5f})) << "its own scale kept";
    EXPECT_NEAR(angleBetween(worldRotation(*copy), fromEuler({0, 90, 0})), 0, 1e-3);
    EXPECT_NE(copy->findChild("glow"), nullptr);
    EXPECT_TRUE(copy->getComponent<ParticleSystem>()->isEmitting()) << "awake";

    // Without a pose the template's transform is taken as local, so this copy keeps scale 2 and
    // appears 8 times its size under the parent.
    SceneObject* local = spark->instantiate(world, &parent);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->transform().localPosition, (Vec3{}));
    EXPECT_EQ(local->transform().localScale, (Vec3{2, 2, 2}));
    world.step(0.25);
    // Counted after a step, so that any object marked for a deferred destroy has gone by then.
    // Both copies hang under the parent, which is the only root.
    EXPECT_EQ(parent.children().size(), 2u);
    EXPECT_EQ(world.roots().size(), 1u) << "no holder is left behind";
}

TEST_F(FxDocumentTest, AFaultyTemplateTreeIsRefusedWithItsName) {
    EXPECT_EQ(SceneTemplate::fromTree(Json::parse(R"({"children": 3})"), "bad"), nullptr);
    // The template's name is part of the message, so a log line leads back to the faulty template.
    EXPECT_TRUE(log.contains(
        "template 'bad' is not a scene object tree: \"children\" must be a list of scene objects"));
}

}  // namespace
}  // namespace keel::platform
