/*
 * Checks what the music source and the effect channels hold after calls to the sound manager and
 * stepped frames. A test makes a manager, which enters itself in SoundManager::Active, calls it,
 * moves the clock with step, and reads the sources, the log or the recorded start and stop events.
 * Music tests run mostly through frame tables in which a row builds on the state left by the rows
 * before it. A manager created while another is active destroys itself, so a test that needs a
 * second working one resets Active first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sound_fixture.h"

namespace keel::test {
namespace {

using FX = SoundManager::FXSettings;

// One frame of a fade: the frame length, the time scale, and what the music
// source holds afterwards.
struct Frame {
    double dt;
    double timeScale;
    // "<silent>" when the source is not playing.
    const char* clip;
    // The source's own volume. Stopping the music does not change it, so a silent row can still
    // expect 0.5.
    float volume;
};

// The numbers in the tables rest on the fixture's tracks: a has full volume 0.5, b 1.0 and c 0.25.
// PlayBGM takes the fade-in length before the fade-out length, and without them it fades in over
// 0.5 s.
class SoundManagerTest : public SoundFixture {
protected:
    // Steps a frame per row and checks what the music source holds after it.
    void frames(SoundManager& manager, const std::vector<Frame>& list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            step(list[i].dt, list[i].timeScale);
            EXPECT_EQ(musicClip(manager), list[i].clip) << "frame " << i;
            EXPECT_EQ(music(manager).volume(), list[i].volume) << "frame " << i;
        }
    }

    // Track a playing at its full volume 0.5.
    SoundManager& managerPlayingA() {
        SoundManager& manager = makeManager();
        manager.PlayBGM("a", true, 0.0f, 0.0f);
        step(0.125);
        EXPECT_EQ(music(manager).volume(), 0.5f);
        return manager;
    }
};

TEST_F(SoundManagerTest, CreationMakesTheChannelsTheMusicSourceAndTheClipTable) {
    SoundManager& manager = makeManager(3);
    EXPECT_EQ(SoundManager::Active.get(), &manager);
    ASSERT_EQ(manager.channelCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(manager.effectChannel(i)->loop());
        EXPECT_EQ(manager.effectChannel(i)->priority(), 128);
        EXPECT_EQ(manager.channelUseTime(i), 0.0f);
    }
    EXPECT_EQ(manager.musicSource()->priority(), 100);
    EXPECT_FALSE(manager.musicSource()->playOnAwake());
    EXPECT_FALSE(manager.musicSource()->loop());
    EXPECT_EQ(manager.m_myac[0]._name, "a") << "entries take their clip's name";

    // A second manager destroys its own scene object; Active stays the first.
    SoundManager& second = makeManager(3);
    // The second manager marks itself during creation. The step gives the destruction time to run,
    // after which Active and the lookup by name must still lead to the first.
    EXPECT_TRUE(second.isDestroying());
    step(0.125);
    EXPECT_EQ(SoundManager::Active.get(), &manager);
    EXPECT_EQ(world_.find("Sound"), &manager.sceneObject());
}

// The clip's name replaces the name given in the entry, so x and y both become hit, and the second
// one's 0.75 replaces the first one's 0.25. The entry none has no clip and does not reach the
// table, so its name is reported as not found.
TEST_F(SoundManagerTest, ALaterEntryWithTheSameClipNameWinsAndEntriesWithoutAClipAreSkipped) {
    SoundManager& manager = makeManager(
        2, {{clip("hit", 1), "x", 0.25f}, {{}, "none", 1.0f}, {clip("hit", 1), "y", 0.75f}});
    EXPECT_EQ(manager.PlaySoundEffect("hit"), 0);
    EXPECT_EQ(manager.effectChannel(0)->volume(), 0.75f);
    EXPECT_EQ(manager.PlaySoundEffect("none"), -1);
    EXPECT_TRUE(log_.contains("PlaySoundEffect name is not found : none"));
}

// Fades at binary-exact frame times: the fade-in on scaled time, the
// fade-out on unscaled time; each ends at its target on the frame its timer
// reaches its length.
TEST_F(SoundManagerTest, FadeInRunsOnScaledTimeFromSilence) {
    SoundManager& manager = makeManager();
    manager.PlayBGM("a");
    EXPECT_EQ(musicClip(manager), "a");
    EXPECT_EQ(music(manager).volume(), 0.0f);
    EXPECT_TRUE(music(manager).loop());
    // With a's volume 0.5 and a fade of 0.5 s the volume equals the scaled time passed: 0.125 s
    // gives 0.5 * 0.125 / 0.5 = 0.125. The last row steps past the end and must stay at 0.5.
    frames(manager, {{0.125, 1, "a", 0.125f},
                     {0.25, 0.5, "a", 0.25f},  // 0.125 s of scaled time
                     {0.5, 0, "a", 0.25f},     // time scale 0: the fade stands still
                     {0.125, 1, "a", 0.375f},
                     {0.125, 1, "a", 0.5f},
                     {0.125, 1, "a", 0.5f}});
}

TEST_F(SoundManagerTest, FadeOutRunsOnUnscaledTimeThenTheNewTrackFadesIn) {
    SoundManager& manager = managerPlayingA();
    // 1.0 is the fade-in and 2.0 the fade-out, so a loses 0.5 * 0.5 / 2.0 = 0.125 per frame and b
    // later gains 1.0 * 0.25 / 1.0 = 0.25 per frame.
    manager.PlayBGM("b", true, 1.0f, 2.0f);
    EXPECT_EQ(musicClip(manager), "a") << "the old track plays on into its fade-out";
    frames(manager, {{0.5, 0, "a", 0.375f},  // time scale 0: the fade-out still runs
                     {0.5, 0, "a", 0.25f},
                     {0.5, 0, "a", 0.125f},
                     {0.5, 0, "b", 0.0f},  // b starts at volume 0
                     {0.5, 0, "b", 0.0f},  // and fades in on scaled time only
                     {0.25, 1, "b", 0.25f},
                     {0.25, 1, "b", 0.5f},
                     {0.25, 1, "b", 0.75f},
                     {0.25, 1, "b", 1.0f}});
    EXPECT_EQ(played_.summary(), (std::vector<std::string>{"start a on music", "stop a on music",
                                                           "start b on music"}));
}

// A start reports the volume the track plays at, after a fade-out too.
TEST_F(SoundManagerTest, TheStartOfATrackReportsTheVolumeItPlaysAt) {
    SoundManager& manager = managerPlayingA();
    manager.PlayBGM("b", true, 0.0f, 0.5f);
    frames(manager, {{0.25, 1, "a", 0.25f}, {0.25, 1, "b", 1.0f}});
    ASSERT_EQ(played_.events().size(), 3u);
    EXPECT_EQ(played_.events().back().clip, "b");
    // The source is at the bottom of a's fade when b takes over. The new volume has to be set
    // before the start is reported, or the event would carry the faded one.
    EXPECT_EQ(played_.events().back().volume, 1.0f);
}

// After an update the scene's bundles are unloaded with their clips.
TEST_F(SoundManagerTest, AClipThatIsGoneIsOneErrorLineNamingIt) {
    SoundManager& manager = makeManager();
    clips_[4].reset();  // "boom"
    clips_[1].reset();  // "b"
    // The entry is still found by its name, so a channel is given back although nothing plays on
    // it.
    EXPECT_GE(manager.PlaySoundEffect("boom"), 0);
    manager.PlayBGM("b");
    EXPECT_TRUE(played_.events().empty());
    EXPECT_EQ(log_.errors(), (std::vector<std::string>{
                                 "audio: clip boom is gone; effect 0 plays nothing",
                                 "audio: clip b is gone; music plays nothing",
                             }));
}

TEST_F(SoundManagerTest, FadeOutFromTheVolumeReachedInAFadeIn) {
    SoundManager& manager = makeManager();
    manager.PlayBGM("b");
    frames(manager, {{0.25, 1, "b", 0.5f}});
    // The fade-out starts from the 0.5 that b has reached, not from its full 1.0: the first 0.125
    // s takes off 0.5 * 0.125 / 0.5 = 0.125 and leaves 0.375. Counted from 1.0 the row would read
    // 0.75.
    manager.PlayBGM("c", false, 0.0f, 0.5f);
    frames(manager, {{0.125, 1, "b", 0.375f},
                     {0.125, 1, "b", 0.25f},
                     {0.125, 1, "b", 0.125f},
                     {0.125, 1, "c", 0.25f}});  // no fade-in: at once at its volume
    EXPECT_FALSE(music(manager).loop()) << "started with the loop flag of its PlayBGM";
}

TEST_F(SoundManagerTest, WithoutFadesTheNewTrackReplacesTheOldAtOnce) {
    SoundManager& manager = managerPlayingA();
    manager.PlayBGM("b", true, 0.0f, 0.0f);
    EXPECT_EQ(musicClip(manager), "b");
    EXPECT_EQ(music(manager).volume(), 1.0f);
}

TEST_F(SoundManagerTest, PlayBGMOfTheCurrentTrack) {
    SoundManager& manager = managerPlayingA();
    played_.clear();
    manager.PlayBGM("a", false, 3.0f, 3.0f);
    step(0.125);
    EXPECT_EQ(musicClip(manager), "a");
    EXPECT_EQ(music(manager).volume(), 0.5f);
    EXPECT_TRUE(music(manager).loop()) << "nothing audible changes while it plays";
    EXPECT_TRUE(played_.events().empty());

    // Stopped, it starts again from the beginning with a 0.1 s fade-in, the
    // given fades unused, and the loop flag now asked for.
    manager.StopBGM();
    manager.PlayBGM("a", false, 3.0f, 3.0f);
    EXPECT_EQ(music(manager).volume(), 0.0f);
    EXPECT_FALSE(music(manager).loop());
    // After 0.0625 of 0.1 s the volume is 0.5 * 0.625 = 0.3125; the second frame passes the end
    // and stops at 0.5. With the 3 s given in the call the first row would be near 0.01.
    frames(manager, {{0.0625, 1, "a", 0.3125f}, {0.0625, 1, "a", 0.5f}});

    // The loop flag of a PlayBGM while playing applies from the next start.
    manager.PlayBGM("a", true);
    manager.StopBGM();
    // EnableBGM starts the remembered track after a StopBGM, with the loop flag recorded by the
    // last PlayBGM: true, although the start before it used false.
    manager.EnableBGM(true);
    EXPECT_TRUE(music(manager).loop());
}

TEST_F(SoundManagerTest, SwitchedOffMusicRecordsTheTrackSilently) {
    SoundManager& manager = managerPlayingA();
    // This switch ranks above StopBGM and EnableBGM: while it is off, PlayBGM just records c and
    // EnableBGM cannot start it. Switching it on starts the recorded track with the 0.1 s fade, so
    // the first row is 0.25 * 0.625 = 0.15625.
    manager.setEnableMusic(false);
    EXPECT_EQ(musicClip(manager), "<silent>");
    manager.PlayBGM("c");
    manager.EnableBGM(true);
    step(0.125);
    EXPECT_EQ(musicClip(manager), "<silent>");
    manager.setEnableMusic(true);
    EXPECT_EQ(musicClip(manager), "c");
    frames(manager, {{0.0625, 1, "c", 0.15625f}, {0.0625, 1, "c", 0.25f}});
}

TEST_F(SoundManagerTest, UnknownNamesWriteTheirLinesAndChangeNothing) {
    SoundManager& manager = managerPlayingA();
    manager.PlayBGM("zz");
    manager.PlayBGM(std::nullopt);
    EXPECT_EQ(manager.PlaySoundEffect("yy"), -1);
    EXPECT_EQ(manager.PlaySoundEffect(std::nullopt), -1);
    EXPECT_EQ(log_.errors(), (std::vector<std::string>{"PlayBGM name is not found : zz",
                                                       "PlayBGM name is not found : ",
                                                       "PlaySoundEffect name is not found : yy",
                                                       "PlaySoundEffect name is not found : "}));
    EXPECT_EQ(musicClip(manager), "a");
    EXPECT_EQ(manager.currentTrack()->_name, "a");
}

// StopAll ends any fade. A fade-in ends at the volume reached; a fade-out cut
// short completes its switch: the old track never plays on.
TEST_F(SoundManagerTest, StopAllEndsTheFades) {
    SoundManager& manager = makeManager();
    manager.PlayBGM("b");
    step(0.25);
    // b is halfway through its fade-in here. StopAll without an argument leaves the music playing,
    // so the next row shows the volume held at 0.5 instead of climbing to 1.0.
    manager.StopAll();
    frames(manager, {{0.25, 1, "b", 0.5f}});

    manager.PlayBGM("a", true, 0.5f, 1.0f);
    frames(manager, {{0.5, 1, "b", 0.25f}});
    // b is halfway through a 1 s fade-out, down from 0.5 to 0.25. StopAll must finish the switch
    // to a now, since b would otherwise be left playing at a half-faded volume.
    manager.StopAll(false);
    EXPECT_EQ(musicClip(manager), "a") << "the old track stopped, the new one took over";
    frames(manager, {{0.5, 1, "a", 0.5f}, {0.5, 1, "a", 0.5f}});

    manager.PlayBGM("c", true, 0.5f, 1.0f);
    step(0.5);
    manager.StopAll(true);
    frames(manager, {{0.5, 1, "<silent>", 0.25f}, {1.0, 1, "<silent>", 0.25f}});
}

TEST_F(SoundManagerTest, ATrackWithoutLoopEndsAndStaysSilent) {
    // The clip is 1 s long, so it ends in the second frame; the end does not touch the volume.
    SoundManager& manager = makeManager(1, {{clip("short", 1), "", 1.0f}});
    manager.PlayBGM("short", false, 0.0f, 0.0f);
    frames(manager,
           {{0.5, 1, "short", 1.0f}, {0.5, 1, "<silent>", 1.0f}, {0.5, 1, "<silent>", 1.0f}});
}

// ---- effects ----------------------------------------------------------------

// Each row: the channels' use times (-1: a channel not playing) and the
// channel that a new effect takes.
TEST_F(SoundManagerTest, ChannelChoice) {
    // A free channel is taken first, the lowest index if there are several. With none free the
    // earliest start is replaced, and a tie goes to the lower index: in the second row 3 and 5
    // both hold 1, and 3 is taken.
    struct Row {
        const char* what;
        std::vector<float> useTimes;
        int expected;
    } const rows[] = {
        {"started at 1 to 10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0},
        {"3 and 5 share the smallest time", {4, 4, 4, 1, 4, 1, 4, 4, 4, 4}, 3},
        {"all equal", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 0},
        {"the first free one", {1, 2, -1, 4, -1, 6, 7, 8, 9, 10}, 2},
        {"the earliest at the end", {9, 9, 9, 9, 9, 9, 9, 9, 9, 2}, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SoundManager::Active.reset();
        SoundManager& manager = makeManager();
        // Channels fill in index order because the first free one is taken. The clock is set
        // before each call, since the call stores it as the channel's use time; a -1 channel is
        // started at time 0 just to hold its place.
        for (std::size_t i = 0; i < row.useTimes.size(); ++i) {
            world_.clock().time = row.useTimes[i] < 0 ? 0.0 : row.useTimes[i];
            ASSERT_EQ(manager.PlaySoundEffect("long"), static_cast<int>(i));
        }
        // Stopping waits until all ten are filled. A channel stopped earlier would be free again,
        // and the next long would land on it instead of on its own index.
        for (std::size_t i = 0; i < row.useTimes.size(); ++i) {
            if (row.useTimes[i] < 0)
                manager.effectChannel(static_cast<int>(i))->Stop();
        }
        world_.clock().time = 20.0;
        EXPECT_EQ(manager.PlaySoundEffect("click"), row.expected);
        EXPECT_EQ(manager.effectChannel(row.expected)->clip()->name(), "click");
        EXPECT_TRUE(manager.effectChannel(row.expected)->isPlaying());
        EXPECT_EQ(manager.channelUseTime(row.expected), 20.0f);
        world_.destroy(manager.sceneObject());
        step(0.125);
    }
}

TEST_F(SoundManagerTest, WhileTheGameTimeStandsStillChannelZeroIsTakenAgainAndAgain) {
    SoundManager& manager = makeManager(3);
    for (int i = 0; i < 3; ++i)
        manager.PlaySoundEffect("long");
    // All three channels hold the same use time. Channel 0 wins the tie, and with a time scale of
    // 0 its new use time equals the old one, so it wins again in the next round.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(manager.PlaySoundEffect(round % 2 ? "boom" : "click"), 0);
        step(0.25, 0.0);
    }
}

// A stopped channel that still holds the clip plays it again; it takes the
// loop flag asked for now, not the one it last played with.
TEST_F(SoundManagerTest, AReplayedChannelTakesTheRequestedLoopFlag) {
    SoundManager& manager = makeManager(3);
    EXPECT_EQ(manager.PlaySoundEffect("boom", true), 0);
    EXPECT_EQ(manager.PlaySoundEffect("click"), 1);
    manager.effectChannel(0)->Stop();
    manager.effectChannel(1)->Stop();
    EXPECT_EQ(manager.PlaySoundEffect("boom", false), 0);
    EXPECT_FALSE(manager.effectChannel(0)->loop());
    EXPECT_EQ(manager.PlaySoundEffect("click", true), 1);
    EXPECT_TRUE(manager.effectChannel(1)->loop());
    for (int i = 0; i < 4; ++i)
        step(0.5);
    EXPECT_FALSE(manager.effectChannel(0)->isPlaying()) << "played once, as asked";
    EXPECT_TRUE(manager.effectChannel(1)->isPlaying()) << "loops, as asked";
}

TEST_F(SoundManagerTest, SpeedFlagTakesTheTimeScaleAtTheCall) {
    // The time scale is 0.5, so pitch 0.5 means that the effect follows it and 1.0 that it does
    // not. FX_Skill differs by overload: the form for one name keeps 1.0, the list form takes 0.5.
    struct Row {
        const char* what;
        std::function<void(SoundManager&)> play;
        float pitch;
    } const rows[] = {
        {"integer form, speed on", [](SoundManager& m) { m.PlaySoundEffect("click"); }, 0.5f},
        {"integer form, speed off",
         [](SoundManager& m) { m.PlaySoundEffect("click", false, false); }, 1.0f},
        {"settings form, FX_Skill",
         [](SoundManager& m) { m.PlaySoundEffect("click", FX::FX_Skill); }, 1.0f},
        {"list form, FX_Skill",
         [](SoundManager& m) {
             const std::vector<std::string> names{"click"};
             m.PlaySoundEffect(names, FX::FX_Skill);
         },
         0.5f},
        {"list form, FX_Normal",
         [](SoundManager& m) {
             const std::vector<std::string> names{"click"};
             m.PlaySoundEffect(names, FX::FX_Normal);
         },
         1.0f},
    };
    SoundManager& manager = makeManager(1);
    world_.clock().timeScale = 0.5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        manager.StopAll();
        row.play(manager);
        EXPECT_TRUE(manager.effectChannel(0)->isPlaying());
        EXPECT_EQ(manager.effectChannel(0)->pitch(), row.pitch);
    }
}

TEST_F(SoundManagerTest, EffectsThatStopTheMusic) {
    SoundManager& manager = managerPlayingA();
    manager.PlaySoundEffect("click", FX::FX_Normal);
    EXPECT_EQ(musicClip(manager), "a");
    manager.PlaySoundEffect("click", FX::FX_StopBGM);
    EXPECT_EQ(musicClip(manager), "<silent>");
    for (int i = 0; i < 4; ++i)
        step(0.5);
    EXPECT_EQ(musicClip(manager), "<silent>") << "FX_StopBGM does not bring the music back";
    EXPECT_TRUE(manager.resumeList().empty());
}

TEST_F(SoundManagerTest, StopBGMAutoBringsTheMusicBackOnceTheEffectHasEnded) {
    SoundManager& manager = managerPlayingA();
    // Four effects hold channels 0 to 3, so boom goes to 4, and the resume list must hold that
    // index.
    for (int i = 0; i < 4; ++i)
        manager.PlaySoundEffect("long");
    manager.PlaySoundEffect("boom", FX::FX_StopBGMAuto);
    EXPECT_EQ(manager.effectChannel(4)->clip()->name(), "boom");
    EXPECT_EQ(musicClip(manager), "<silent>");
    EXPECT_EQ(manager.resumeList(), (std::vector<std::int32_t>{4}));
    frames(manager, {{0.5, 1, "<silent>", 0.5f},
                     {0.5, 1, "<silent>", 0.5f},  // boom ends in this frame
                     {0.0625, 1, "a", 0.0f},      // back from the start, 0.1 s fade-in
                     {0.0625, 1, "a", 0.3125f},
                     {0.0625, 1, "a", 0.5f}});
    EXPECT_TRUE(manager.resumeList().empty());
    // The track restarts in the first of the last three frames and has run 3 * 0.0625 = 0.1875 s.
    // The fade counts from the frame after, which is why that first row is still at volume 0.
    EXPECT_EQ(music(manager).time(), 0.1875);
}

TEST_F(SoundManagerTest, StopBGMAutoWithAnUnknownNameLeavesTheMusicStopped) {
    SoundManager& manager = managerPlayingA();
    // The music is stopped although the name is unknown. With no channel started there is no
    // effect whose end could bring it back, so the resume list stays empty.
    manager.PlaySoundEffect("nope", FX::FX_StopBGMAuto);
    EXPECT_TRUE(log_.contains("PlaySoundEffect name is not found : nope"));
    EXPECT_TRUE(manager.resumeList().empty());
    for (int i = 0; i < 3; ++i)
        step(0.5);
    EXPECT_EQ(musicClip(manager), "<silent>");
}

TEST_F(SoundManagerTest, StopAllWithTheMusicStillBringsItBackAfterAStopBGMAutoEffect) {
    SoundManager& manager = managerPlayingA();
    manager.PlaySoundEffect("long", FX::FX_StopBGMAuto);
    // StopAll ends the effect but leaves its channel in the resume list. The next frame finds the
    // channel quiet and restarts the music, at volume 0 in that frame.
    manager.StopAll(true);
    frames(manager, {{0.0625, 1, "a", 0.0f}, {0.0625, 1, "a", 0.3125f}});
    EXPECT_TRUE(manager.resumeList().empty());
}

TEST_F(SoundManagerTest, TheListFormPlaysAtMostOneNamePerChannel) {
    // The last literal stands apart because a hex escape takes in the hex digits that follow it:
    // 10 written straight after \x20 would be read as part of the escape.
    const std::string overCapacity =
        "\xe5\x90\x8c\xe6\x97\xb6\xe6\x92\xad\xe6\x94\xbe\xe7\x9a\x84\xe9\x9f\xb3\xe6\x95\x88"
        "\xe8\xb6\x85\xe8\xbf\x87\xe4\xba\x86\xe6\x9c\x80\xe5\xa4\xa7\xe5\x80\xbc\x20\x3a\x20"
        "10";
    SoundManager& manager = makeManager();
    const std::vector<std::string> eleven(11, "click");
    manager.PlaySoundEffect(eleven, FX::FX_Normal);
    EXPECT_EQ(log_.errors(), (std::vector<std::string>{overCapacity}));
    EXPECT_TRUE(played_.events().empty());

    const std::vector<std::string> ten{"click", "boom",  "long", "click", "boom",
                                       "long",  "click", "boom", "long",  "click"};
    // Ten names fit exactly. Each takes a channel of its own in list order, and the third argument
    // sets the loop flag on all of them.
    manager.PlaySoundEffect(ten, FX::FX_Normal, true);
    EXPECT_EQ(played_.events().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(manager.effectChannel(i)->clip()->name(), ten[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(manager.effectChannel(i)->loop());
    }

    SoundManager::Active.reset();
    SoundManager& none = makeManager(0);
    log_.clear();
    const std::vector<std::string> one{"click"};
    none.PlaySoundEffect(one, FX::FX_Normal);
    EXPECT_EQ(none.PlaySoundEffect("click"), -1);
    EXPECT_EQ(log_.errors().size(), 1u) << "N = 0: the list's line, nothing for a known name";
}

TEST_F(SoundManagerTest, SwitchedOffEffectsPlayNothingAndLeaveTheMusic) {
    SoundManager& manager = managerPlayingA();
    // The switch is tested before the name is looked up and before the music is stopped, so even
    // nope with a stopping setting writes no line and leaves a playing.
    manager.setEnableSF(false);
    EXPECT_EQ(manager.PlaySoundEffect("click"), -1);
    manager.PlaySoundEffect("click", FX::FX_StopBGM);
    manager.PlaySoundEffect("nope", FX::FX_StopBGMAuto);
    EXPECT_EQ(musicClip(manager), "a");
    EXPECT_TRUE(log_.errors().empty());
    EXPECT_EQ(played_.events().size(), 1u) << "only the music's start";
    manager.PlaySoundEffect(std::nullopt, FX::FX_StopBGM);
    manager.setEnableSF(true);
    manager.PlaySoundEffect(std::nullopt, FX::FX_StopBGM);
    EXPECT_EQ(musicClip(manager), "a") << "without a name the settings form does nothing";
}

TEST_F(SoundManagerTest, ChannelCountsOutsideTheRangeAreCut) {
    EXPECT_EQ(makeManager(-3).channelCount(), 0);
    SoundManager::Active.reset();
    EXPECT_EQ(makeManager(100000).channelCount(), SoundManager::kMaxChannels);
    EXPECT_EQ(log_.errors().size(), 2u);
}

}  // namespace
}  // namespace keel::test
