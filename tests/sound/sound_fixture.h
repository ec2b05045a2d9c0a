/*
 * Gives the sound tests a SoundManager in a world whose time moves only through step, with clips
 * that have a length but no sample data. AudioRecorder and the log sink are there to show what was
 * started and what was reported.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_events.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "sound/sound_manager.h"

namespace keel::test {

// A world with a sound manager made from a clip list of real clips: music
// tracks "a" (volume 0.5), "b" (1) and "c" (0.25), each 100 s long, and
// effects "click" (0.5 s), "boom" (1 s) and "long" (100 s).
class SoundFixture : public ::testing::Test {
protected:
    // Active is static, so it is cleared around each test; a derived SetUp has to call this one
    // before making its manager.
    void SetUp() override { SoundManager::Active.reset(); }
    void TearDown() override { SoundManager::Active.reset(); }

    // The unique_ptr keeps each returned pointer valid while the vector grows, and clips_ is
    // declared before world_, so the clips outlive the audio sources using them.
    platform::AudioClip* clip(const std::string& name, double length) {
        clips_.push_back(std::make_unique<platform::AudioClip>(
            "assets/audio/" + name + ".clip", platform::Bytes{}, length, 44100, 2));
        return clips_.back().get();
    }

    std::vector<MyAudioClip> standardClips() {
        return {{clip("a", 100), "", 0.5f},   {clip("b", 100), "", 1.0f},
                {clip("c", 100), "", 0.25f},  {clip("click", 0.5), "", 1.0f},
                {clip("boom", 1), "", 0.75f}, {clip("long", 100), "", 1.0f}};
    }

    // The fields are filled in before addComponent hands the manager to the world. An empty list
    // means the standard clips, so this cannot make a manager without clips.
    SoundManager& makeManager(int channels = 10, std::vector<MyAudioClip> list = {}) {
        auto manager = std::make_unique<SoundManager>();
        manager->m_sfxChannelsNumber = channels;
        manager->m_myac = list.empty() ? standardClips() : std::move(list);
        return static_cast<SoundManager&>(
            world_.createObject("Sound").addComponent(std::move(manager)));
    }

    static const platform::AudioSource& music(const SoundManager& manager) {
        return *manager.musicSource();
    }
    // A clip that is set but stopped also reads "<silent>".
    static std::string musicClip(const SoundManager& manager) {
        const platform::AudioClip* playing = manager.musicSource()->clip();
        return playing && manager.musicSource()->isPlaying() ? playing->name() : "<silent>";
    }

    // Sets the time scale on each call, so a scale a test set directly is back to 1 unless it is
    // passed again.
    void step(double dt, double timeScale = 1.0) {
        world_.clock().timeScale = timeScale;
        world_.step(dt);
    }

    std::vector<std::unique_ptr<platform::AudioClip>> clips_;
    platform::World world_;
    platform::AudioRecorder played_;
    platform::CapturingLogSink log_;
};

}  // namespace keel::test
