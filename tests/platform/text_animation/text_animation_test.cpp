/*
 * Runs three TextAnimation components side by side through two quarter-second steps and compares
 * how their presets end: a half-second preset stops, a looping one starts again, and an unparsable
 * one falls back to a default length.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/world.h"
#include "platform/text_animation/text_animation.h"

namespace keel::platform {
namespace {

Bytes bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(TextAnimation, PlaysAPresetOnceOrInALoop) {
    World world;
    TextAnimation& once = world.createObject("once").addComponent<TextAnimation>();
    TextAnimation& looped = world.createObject("looped").addComponent<TextAnimation>();
    TextAnimation& plain = world.createObject("plain").addComponent<TextAnimation>();
    TextAnimationPresetAsset shortPreset("a/short.asset", bytesOf(R"({"duration": 0.5})"));
    TextAnimationPresetAsset loopPreset("a/loop.asset",
                                        bytesOf(R"({"duration": 0.5, "loop": true})"));
    TextAnimationPresetAsset broken("a/broken.asset", bytesOf("[[[not json"));
    once.Play(&shortPreset);
    looped.Play(&loopPreset);
    plain.Play(&broken);
    EXPECT_EQ(plain.duration(), 1.0) << "a preset that is no object plays for 1 s";
    world.step(0.25);
    world.step(0.25);
    // Both steps add up to exactly 0.5 s, so the looped player wraps to 0.0 while the one on the 1
    // s fallback is only halfway.
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_EQ(looped.elapsed(), 0.0);
    EXPECT_TRUE(plain.isPlaying());
    // An empty preset starts nothing and leaves the play count alone.
    once.Play({});
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(once.playCount(), 1u);
}

}  // namespace
}  // namespace keel::platform
