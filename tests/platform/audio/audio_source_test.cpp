/*
 * Drives audio sources in a small scene world by fixed steps of 0.25 s and checks the playhead,
 * the reported starts and stops, and the limits on settings. A source is a component on a scene
 * object and points at a clip that the test owns; the recorder and the log collect what the source
 * reports. Time passes through World::step(), so a test steps the world before it expects the
 * playhead to move or a clip to end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_events.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

// The sample data is empty because these tests depend on the length, in seconds. Events name the
// clip "chime", which is the path without its folder and extension.
std::unique_ptr<AudioClip> makeClip(const std::string& name, double length) {
    return std::make_unique<AudioClip>("assets/audio/" + name + ".clip", Bytes{}, length, 44100, 2);
}

class AudioSourceTest : public ::testing::Test {
protected:
    // The object name matters: a source given no channel reports its events under it.
    AudioSource& source(const std::string& objectName = "speaker") {
        return world_.createObject(objectName).addComponent<AudioSource>();
    }

    World world_;
    AudioRecorder played_;
    // As the last member it is destroyed first, so sources still in world_ outlive the clip they
    // point at.
    std::unique_ptr<AudioClip> clip_ = makeClip("chime", 1.0);
};

// The playhead follows unscaled time times the pitch, whatever the time
// scale; a clip without loop stops at its end, a looping one wraps round.
TEST_F(AudioSourceTest, PlayheadFollowsUnscaledTimeTimesPitch) {
    struct Row {
        const char* what;
        float pitch;
        bool loop;
        double timeScale;
        std::vector<double> times;  // after each step of 0.25 s
        // Needs as many entries as times, because the loop below indexes both with the same i.
        std::vector<bool> playing;
    } const rows[] = {
        {"pitch 1",
         1.0f,
         false,
         1.0,
         {0.25, 0.5, 0.75, 1.0, 1.0},
         {true, true, true, false, false}},
        {"time scale 0", 1.0f, false, 0.0, {0.25, 0.5, 0.75, 1.0}, {true, true, true, false}},
        {"pitch 2", 2.0f, false, 1.0, {0.5, 1.0}, {true, false}},
        {"pitch 0.5", 0.5f, false, 1.0, {0.125, 0.25, 0.375}, {true, true, true}},
        {"pitch 0", 0.0f, false, 1.0, {0.0, 0.0}, {true, true}},
        {"loop", 2.0f, true, 1.0, {0.5, 0.0, 0.5, 0.0}, {true, true, true, true}},
        {"backwards", -2.0f, false, 1.0, {0.5, 0.0}, {true, false}},
    };
    // Each step adds 0.25 s times the pitch. At pitch 2 with loop the playhead reads 0.5, then
    // reaches the length 1.0 and wraps to 0.0. At pitch -2 playback begins at the clip's end, so
    // it reads 0.5 and then stops at 0.0. These values are exact in binary, so EXPECT_EQ can
    // compare them.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AudioSource& speaker = source();
        speaker.setClip(clip_.get());
        speaker.setPitch(row.pitch);
        speaker.setLoop(row.loop);
        // The rows share one world clock, so each row sets the scale again.
        world_.clock().timeScale = row.timeScale;
        speaker.Play();
        for (std::size_t i = 0; i < row.times.size(); ++i) {
            world_.step(0.25);
            EXPECT_EQ(speaker.time(), row.times[i]) << "step " << i;
            EXPECT_EQ(speaker.isPlaying(), row.playing[i]) << "step " << i;
        }
        world_.destroy(speaker.sceneObject());
        world_.step(0.25);
    }
}

TEST_F(AudioSourceTest, ReportsEveryStartAndStopWithClipChannelAndVolume) {
    CapturingLogSink log;
    AudioSource& speaker = source("speaker");
    speaker.setClip(clip_.get());
    speaker.setVolume(0.5f);
    speaker.setChannel("music");
    speaker.Play();
    speaker.Play();  // again while playing: from the start
    // Four steps of 0.25 s cover the 1.0 s clip at pitch 1, so the last one brings the second
    // stop.
    for (int i = 0; i < 4; ++i)
        world_.step(0.25);
    EXPECT_EQ(played_.summary(),
              (std::vector<std::string>{"start chime on music", "stop chime on music",
                                        "start chime on music", "stop chime on music"}));
    ASSERT_EQ(played_.events().size(), 4u);
    // Tells a clip that ran out from one cut short by the second Play().
    EXPECT_TRUE(played_.events()[3].ended);
    EXPECT_FLOAT_EQ(played_.events()[3].volume, 0.5f);
    EXPECT_EQ(log.infos(),
              (std::vector<std::string>{"audio: start chime on music, volume 0.5",
                                        "audio: stop chime on music, volume 0.5",
                                        "audio: start chime on music, volume 0.5",
                                        "audio: stop chime on music, volume 0.5 (ended)"}));
}

TEST_F(AudioSourceTest, StopsWhenItsClipChangesGoesOrItIsDisabledOrDestroyed) {
    auto other = makeClip("gong", 1.0);
    AudioSource& speaker = source();
    // Leaves the starts to the explicit Play() calls, which the event count at the end relies on.
    speaker.setPlayOnAwake(false);
    speaker.setClip(clip_.get());
    speaker.Play();
    speaker.setClip(clip_.get());  // the same clip: plays on
    EXPECT_TRUE(speaker.isPlaying());
    speaker.setClip(other.get());
    EXPECT_FALSE(speaker.isPlaying());

    speaker.Play();
    other.reset();
    world_.step(0.25);
    EXPECT_FALSE(speaker.isPlaying()) << "its clip was destroyed";

    speaker.setClip(clip_.get());
    speaker.Play();
    speaker.setEnabled(false);
    EXPECT_FALSE(speaker.isPlaying());
    speaker.Play();
    EXPECT_FALSE(speaker.isPlaying()) << "a disabled source does not play";

    speaker.setEnabled(true);
    speaker.Play();
    world_.destroy(speaker.sceneObject());
    world_.step(0.25);
    EXPECT_EQ(played_.summary().back(), "stop chime on speaker");
    // Four starts, each with one stop: clip changed, clip destroyed, source disabled, object
    // destroyed. The repeated setClip() and the Play() while disabled add no event.
    EXPECT_EQ(played_.summary().size(), 8u);
}

TEST_F(AudioSourceTest, SettingsStayInRangeAndPlayAtCreationNeedsAClip) {
    AudioSource& speaker = source();
    speaker.setVolume(1.5f);
    EXPECT_EQ(speaker.volume(), 1.0f);
    speaker.setVolume(-1.0f);
    EXPECT_EQ(speaker.volume(), 0.0f);
    speaker.setPitch(10.0f);
    EXPECT_EQ(speaker.pitch(), 3.0f);
    // NaN compares false with both limits, so a plain clamp would let it through; it has to become
    // 0.
    speaker.setPitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(speaker.pitch(), 0.0f);
    speaker.setPriority(-5);
    EXPECT_EQ(speaker.priority(), 0);
    speaker.setPriority(999);
    EXPECT_EQ(speaker.priority(), 256);
    EXPECT_FALSE(speaker.isPlaying()) << "play at creation without a clip plays nothing";
    speaker.Play();
    EXPECT_FALSE(speaker.isPlaying());

    SceneObject& object = world_.createObject("later");
    // Inactive before the component is added, so that play at creation waits until the clip has
    // been set.
    object.setActive(false);
    AudioSource& waiting = object.addComponent<AudioSource>();
    waiting.setClip(clip_.get());
    object.setActive(true);
    EXPECT_TRUE(waiting.isPlaying()) << "play at creation with a clip";
}

}  // namespace
}  // namespace keel::platform
