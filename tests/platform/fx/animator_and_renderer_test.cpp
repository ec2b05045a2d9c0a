/*
 * Checks the playback clock of animator layers and the plain settings of a particle renderer. The
 * animator tests give a component named states and a start state per layer, advance it through the
 * World's step or by play, and read the state and its normalized time back. The renderer test
 * reads the defaults, sets values and reads them again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/fx/animator.h"
#include "platform/fx/particle_renderer.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

TEST(AnimatorTest, NormalizedTimeGrowsWithScaledTimeTimesSpeed) {
    World world;
    auto& animator = world.createObject("a").addComponent<Animator>();
    animator.setController({{"burst", 2.0f, false}, {"idle", 1.0f, true}}, {"burst", "idle"});
    // Normalized time is elapsed time over the state's length: 0.5 s is 0.25 of the burst's 2 s
    // and 0.5 of the idle's 1 s.
    world.step(0.5);
    EXPECT_EQ(animator.currentState(0).name, "burst");
    EXPECT_EQ(animator.currentState(0).normalizedTime, 0.25f);
    EXPECT_EQ(animator.currentState(1).normalizedTime, 0.5f);
    animator.setSpeed(2);
    world.clock().timeScale = 0.5;
    for (int i = 0; i < 5; ++i)
        world.step(0.5);
    // A layer goes on past 1: 0.5 s + 5 * 0.5 * 0.5 * 2 s.
    EXPECT_EQ(animator.currentState(0).normalizedTime, 1.5f);
    // The looping state is not wrapped either: 3 s over a length of 1 s reads 3.
    EXPECT_EQ(animator.currentState(1).normalizedTime, 3.0f);
    EXPECT_TRUE(animator.currentState(1).loop);
}

TEST(AnimatorTest, PlayJumpsToAStateAndMissingOnesReadAsNone) {
    World world;
    auto& animator = world.createObject("a").addComponent<Animator>();
    // Without a controller there are no layers, and reading one gives an empty state, not an
    // error.
    EXPECT_EQ(animator.currentState(0).name, "");
    EXPECT_EQ(animator.currentState(0).normalizedTime, 0.0f);
    animator.setController({{"burst", 2.0f, false}, {"flash", 0.0f, false}}, {"nothing"});
    EXPECT_EQ(animator.currentState(0).name, "") << "a layer starting in an unknown state";
    EXPECT_TRUE(animator.play("burst", 0, 0.5f));
    EXPECT_EQ(animator.currentState(0).normalizedTime, 0.5f);
    // The controller has a single layer, so index 1 does not exist and play refuses it.
    EXPECT_FALSE(animator.play("burst", 1));
    EXPECT_FALSE(animator.play("nothing"));
    EXPECT_EQ(animator.currentState(-1).name, "");
    EXPECT_TRUE(animator.play("flash"));
    // Dividing by a length of zero is avoided by reading such a state as finished.
    EXPECT_EQ(animator.currentState(0).normalizedTime, 1.0f) << "a state of no length is through";
}

TEST(RendererTest, SortingAndLengthScale) {
    World world;
    auto& renderer = world.createObject("p").addComponent<ParticleRenderer>();
    EXPECT_EQ(renderer.sortingLayerName(), "Default");
    EXPECT_EQ(renderer.sortingOrder(), 0);
    EXPECT_EQ(renderer.lengthScale(), 2.0f);
    EXPECT_EQ(renderer.material(), nullptr);
    renderer.setSortingLayerName("Effects");
    renderer.setSortingOrder(7);
    // Zero is a value of its own here and does not bring back the default of 2.
    renderer.setLengthScale(0);
    EXPECT_EQ(renderer.sortingLayerName(), "Effects");
    EXPECT_EQ(renderer.sortingOrder(), 7);
    EXPECT_EQ(renderer.lengthScale(), 0.0f);
}

}  // namespace
}  // namespace keel::platform
