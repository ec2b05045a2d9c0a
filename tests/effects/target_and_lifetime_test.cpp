/*
 * Checks how a move target's radius is set and remembered, and how long an effect copy lives.
 * Objects come from JSON documents or are made directly in the fixture's world, and time moves in
 * 0.25 s frames. The lifetime tests schedule the destruction first and then count frames until the
 * object is gone.
 */
#include <string>

#include "effects/effect_lifetime.h"
#include "effects/my_move_target.h"
#include "effects_fixture.h"
#include "platform/fx/particle_system.h"
#include "platform/scene/scene_object.h"

namespace keel::test {
namespace {

using platform::Handle;
using platform::SceneObject;

class TargetTest : public EffectsFixture {};

TEST_F(TargetTest, RadiusComesFromTheDocumentOrSetRadius) {
    SceneObject* object =
        build(R"({"components": [{"type": "MyMoveTarget", "fields": {"m_radius": 40}}]})");
    auto& target = *object->getComponent<MyMoveTarget>();
    EXPECT_EQ(target.m_radius, 40.0f);
    target.SetRadius(12.5f);
    EXPECT_EQ(target.m_radius, 12.5f);
    // A component made without a document has the default of 100, so the 40 above can only come
    // from the field.
    EXPECT_EQ(world.createObject("t").addComponent<MyMoveTarget>().m_radius, 100.0f);
}

TEST_F(TargetTest, ADestroyedTargetKeepsItsLastRadius) {
    auto& target = world.createObject("target").addComponent<MyMoveTarget>();
    TrackedRadius radius(&target);
    EXPECT_EQ(radius.read(), 100.0f);
    target.SetRadius(30);
    EXPECT_EQ(radius.read(), 30.0f) << "read afresh at each check";
    // After this step the target reference must not be used again; the remaining checks go through
    // radius alone.
    world.destroy(target.sceneObject());
    world.step(0.25);
    EXPECT_FALSE(radius.target());
    EXPECT_EQ(radius.read(), 30.0f) << "the radius of the last check";
    EXPECT_EQ(radius.read(), 30.0f);
    // With no target from the start there is no earlier radius to fall back on, so the result is
    // 0.
    EXPECT_EQ(TrackedRadius(nullptr).read(), 0.0f);
}

class EffectLifetimeTest : public EffectsFixture {};

TEST_F(EffectLifetimeTest, ACopyLivesForTheDurationOfItsRootOrFirstChildSystem) {
    struct Case {
        const char* name;
        const char* document;
        int frames;  // 0.25 s frames until it goes
    } const cases[] = {
        {"root", R"({"components": [{"type": "ParticleSystem", "fields": {"duration": 1}}],
                     "children": [{"components": [{"type": "ParticleSystem",
                                                   "fields": {"duration": 3}}]}]})",
         4},
        {"first child", R"({"children": [
                               {"components": [{"type": "ParticleSystem", "fields": {"duration": 0.5}}]},
                               {"components": [{"type": "ParticleSystem", "fields": {"duration": 3}}]}]})",
         2},
    };
    // The lifetime in frames is the duration over 0.25: 1 s gives 4 and 0.5 s gives 2. The other
    // system in each document lasts 3 s, or 12 frames, so timing by the wrong one would fail
    // clearly.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* copy = build(c.document);
        const auto delay = destroyAfterEffect(*copy);
        ASSERT_TRUE(delay.has_value());
        EXPECT_EQ(frameGone(*copy, 0.25), c.frames);
    }
}

TEST_F(EffectLifetimeTest, ACopyWithoutASystemGoesAtOnceAndIsReported) {
    // The first child, "flash", has no system and the second has one. The search must not move on
    // to the second, so no delay is returned and the copy is gone by the first frame.
    SceneObject* copy = build(R"({"name": "muzzle", "children": [{"name": "flash"},
        {"components": [{"type": "ParticleSystem"}]}]})");
    EXPECT_EQ(timingParticleSystem(*copy), nullptr) << "only the first child counts";
    EXPECT_FALSE(destroyAfterEffect(*copy).has_value());
    EXPECT_EQ(frameGone(*copy, 0.25), 1);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "effect 'muzzle' has no particle system on its root or first child"}));
}

}  // namespace
}  // namespace keel::test
