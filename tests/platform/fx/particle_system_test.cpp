/*
 * Steps a world through fixed frames and checks a particle system's play state as a string with
 * one letter per frame. The fixture owns the world; a test adds a configured system, then run()
 * advances the world and notes stateLetter() after the step, so an expected string shows both the
 * order of states and the frame of a change. The times are sums of 0.25 and its halves, which
 * floats hold exactly, so time() is compared without a tolerance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fx/particle_system.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

// One letter per state after each frame: E emitting, F finishing (still
// playing), S stopping (stopped by a call, particles still out), - stopped.
char stateLetter(const ParticleSystem& p) {
    // Emission is asked first, so F means playing without emitting, and S means neither, with
    // particles still alive.
    if (p.isEmitting())
        return 'E';
    if (p.isPlaying())
        return 'F';
    return p.isAlive() ? 'S' : '-';
}

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystem& add(float duration, bool loop, float lifetime) {
        auto& p = world.createObject("fx").addComponent<ParticleSystem>();
        p.setDuration(duration);
        p.setLoop(loop);
        p.setStartLifetime(lifetime);
        return p;
    }

    std::string run(ParticleSystem& p, int frames, double dt = 0.25) {
        std::string states;
        for (int i = 0; i < frames; ++i) {
            world.step(dt);
            states += stateLetter(p);
        }
        return states;
    }

    World world;
};

TEST_F(ParticleSystemTest, PlaysOnAwakeEmitsForItsDurationThenLetsItsParticlesLive) {
    ParticleSystem& p = add(1, false, 0.5f);
    EXPECT_TRUE(p.isEmitting()) << "played when it woke";
    // 4 frames of 0.25 s reach the duration; 2 more outlive the lifetime.
    EXPECT_EQ(run(p, 8), "EEEFF---");
    // Eight frames make 2 s, but the time stays at the 1 s duration once emission has ended.
    EXPECT_EQ(p.time(), 1.0f);
}

TEST_F(ParticleSystemTest, ALoopingSystemEmitsUntilStopped) {
    ParticleSystem& p = add(1, true, 0.5f);
    EXPECT_EQ(run(p, 10), "EEEEEEEEEE");
    EXPECT_EQ(p.time(), 0.5f) << "2.5 s into cycles of 1 s";
    p.stop();
    EXPECT_EQ(stateLetter(p), 'S');
    EXPECT_FALSE(p.isPlaying());
    // The 0.5 s lifetime is used up in two frames: the first still shows S, the second is already
    // stopped.
    EXPECT_EQ(run(p, 3), "S--");
}

TEST_F(ParticleSystemTest, StopAndClearEndsAtOnce) {
    ParticleSystem& p = add(1, true, 5);
    run(p, 2);
    // With a lifetime of 5 s, particles would stay out for many frames, so being stopped here
    // proves they were removed.
    p.stop(ParticleStop::EmittingAndClear);
    EXPECT_TRUE(p.isStopped());
    p.play();
    EXPECT_EQ(p.time(), 0.0f);
    EXPECT_EQ(run(p, 1), "E");
}

TEST_F(ParticleSystemTest, PlayWhilePlayingChangesNothingAndClearRemovesParticles) {
    ParticleSystem& p = add(1, false, 5);
    run(p, 3);
    p.play();
    // Three frames of 0.25 s; a restart would have put the time back to 0.
    EXPECT_EQ(p.time(), 0.75f);
    run(p, 1);
    EXPECT_EQ(stateLetter(p), 'F');
    p.clear();
    EXPECT_TRUE(p.isStopped());
}

TEST_F(ParticleSystemTest, RunsOnScaledTimeAndOnlyWhileActive) {
    ParticleSystem& p = add(1, false, 0);
    world.clock().timeScale = 0.5;
    run(p, 4);
    EXPECT_EQ(p.time(), 0.5f);
    world.clock().timeScale = 1;
    p.sceneObject().setActive(false);
    EXPECT_TRUE(p.isStopped()) << "deactivating clears it";
    run(p, 4);
    EXPECT_EQ(p.time(), 0.5f);
    p.sceneObject().setActive(true);
    EXPECT_TRUE(p.isEmitting()) << "and activating plays it again";
    EXPECT_EQ(p.time(), 0.0f);
}

TEST_F(ParticleSystemTest, WithoutPlayOnAwakeItWaitsForPlay) {
    SceneObject& object = world.createObject("fx");
    // The object is inactive while the component is added, so play-on-awake can be turned off
    // before the component wakes.
    object.setActive(false);
    auto& p = object.addComponent<ParticleSystem>();
    p.setPlayOnAwake(false);
    object.setActive(true);
    EXPECT_TRUE(p.isStopped());
    p.play();
    EXPECT_TRUE(p.isEmitting());
}

TEST_F(ParticleSystemTest, ZeroLifetimeStopsWithTheEmission) {
    ParticleSystem& p = add(0.5f, false, 0);
    // The second frame reaches the 0.5 s duration, and with no living particles there is no F in
    // between.
    EXPECT_EQ(run(p, 3), "E--");
}

}  // namespace
}  // namespace keel::platform
