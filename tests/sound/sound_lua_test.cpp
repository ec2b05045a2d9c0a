/*
 * Checks how SoundManager and UISound look from Lua: which form of a call the argument shapes
 * select, which defaults are filled in, and which errors are raised. Setup starts track a on a
 * four-channel manager and puts the manager in m and the effect settings in FX. Effects are judged
 * by the recorder's start events, music by the state of the music source. The handle held in Lua
 * is also followed past the destruction of its object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_install.h"
#include "sound/ui_sound.h"
#include "sound_fixture.h"
#include "support/installed_vm.h"

namespace keel::test {
namespace {

const char* const kInvalidEffect = "invalid arguments to method: SoundManager.PlaySoundEffect";

// A manager with four channels, playing track a, reached from Lua as m; the
// effect settings as FX.
class SoundLuaTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // The manager has to exist before the script below runs, since m copies
        // SoundManager.Active once.
        manager_ = &makeManager(4);
        manager_->PlayBGM("a", true, 0.0f, 0.0f);
        lua_.run("m = SoundManager.Active FX = SoundManager.FXSettings");
        // Drops the start of track a, so that started() reports only what a test plays itself.
        played_.clear();
    }

    // The clips started since the last call, with their loop flag and pitch.
    std::vector<std::string> started() {
        std::vector<std::string> out;
        for (const auto& event : played_.events()) {
            if (event.kind != platform::AudioEvent::Kind::Start)
                continue;
            // Cuts the printed pitch without rounding: 0.500000 becomes "0.5", but 0.25 would
            // become "0.2".
            out.push_back(event.clip + (event.loop ? " loop" : "") + " pitch " +
                          std::to_string(event.pitch).substr(0, 3));
        }
        played_.clear();
        return out;
    }

    SoundManager* manager_ = nullptr;
    InstalledVm lua_{&installSound};
};

// Each row: a call, the values it returns, what it starts, and whether it
// stops the music.
TEST_F(SoundLuaTest, PlaySoundEffectPicksItsFormByArgumentShape) {
    // The returned text is the number of values, a colon and the first value. "1:0" is one value,
    // channel 0; "1:-1" is one value meaning nothing was played; "0:" is no value at all, which is
    // what the forms taking an FX setting give.
    struct Row {
        const char* call;
        const char* returned;
        std::vector<std::string> plays;
        bool musicStops;
    } const rows[] = {
        {"m:PlaySoundEffect('click')", "1:0", {"click pitch 0.5"}, false},
        {"m:PlaySoundEffect('click', true)", "1:0", {"click loop pitch 0.5"}, false},
        {"m:PlaySoundEffect('click', true, false)", "1:0", {"click loop pitch 1.0"}, false},
        {"m:PlaySoundEffect('click', FX.FX_Normal)", "0:", {"click pitch 1.0"}, false},
        {"m:PlaySoundEffect('click', FX.FX_StopBGM, true)", "0:", {"click loop pitch 1.0"}, true},
        {"m:PlaySoundEffect({'click', 'boom'}, FX.FX_Skill)",
         "0:",
         {"click pitch 0.5", "boom pitch 0.5"},
         false},
        {"m:PlaySoundEffect({'click', 'boom'}, FX.FX_StopBGMAuto, true)",
         "0:",
         {"click loop pitch 1.0", "boom loop pitch 1.0"},
         true},
        {"m:PlaySoundEffect('nope')", "1:-1", {}, false},
        {"m:PlaySoundEffect(nil)", "1:-1", {}, false},
        {"m:PlaySoundEffect(nil, FX.FX_StopBGM)", "0:", {}, false},
    };
    // At half speed a pitch that follows the clock reads 0.5 and a fixed one 1.0; at normal speed
    // the two could not be told apart. The fixture's step() is avoided here because it would reset
    // the scale.
    world_.clock().timeScale = 0.5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        // Frees the channels held by looping effects, so each row starts on channel 0 again. This
        // also stops the music, which is why track b is restarted before the row's call.
        manager_->StopAll(true);
        manager_->PlayBGM("b", true, 0.0f, 0.0f);
        played_.clear();
        // select('#', ...) counts nil results too, so a call returning nothing is told apart from
        // one returning nil.
        EXPECT_EQ(
            lua_.text(std::string("local function pack(...) return {n = select('#', ...), ...} "
                                  "end local r = pack(") +
                      row.call + ") return r.n .. ':' .. (r[1] and tostring(r[1]) or '')"),
            row.returned);
        EXPECT_EQ(started(), row.plays);
        EXPECT_EQ(manager_->musicSource()->isPlaying(), !row.musicStops);
    }
}

TEST_F(SoundLuaTest, WrongShapesRaiseTheBindingLayersErrors) {
    // The rows cover wrong counts and wrong types. For the "no overload" messages the count
    // includes m, so m:StopBGM(1) reports 2 arguments.
    struct Row {
        const char* call;
        std::string error;
    } const rows[] = {
        {"m:PlaySoundEffect()", kInvalidEffect},
        {"m:PlaySoundEffect('click', 2)", kInvalidEffect},  // a plain number is no setting
        {"m:PlaySoundEffect({'click'}, true)", kInvalidEffect},
        {"m:PlaySoundEffect('click', FX.FX_Normal, 1)", kInvalidEffect},
        {"m:PlaySoundEffect('a', true, true, true)", kInvalidEffect},
        {"m:PlayBGM()", "invalid arguments to method: SoundManager.PlayBGM"},
        {"m:PlayBGM('a', true, 1, 2, 3)", "invalid arguments to method: SoundManager.PlayBGM"},
        {"m:PlayBGM('a', 1)", "invalid arguments to method: SoundManager.PlayBGM"},
        {"m:StopAll(true, true)", "invalid arguments to method: SoundManager.StopAll"},
        {"m:StopBGM(1)", "no overload for method takes '2' arguments"},
        {"m:EnableBGM()", "no overload for method takes '1' arguments"},
        {"FX.FX_Normal = 3", "SoundManager.FXSettings is read-only"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        // Looks for the message inside the error, so any text around it does not matter.
        EXPECT_NE(lua_.errorOf(row.call).find(row.error), std::string::npos)
            << lua_.errorOf(row.call);
    }
    // The first effect on an idle manager takes channel 0, so this channel would be busy had one
    // of the refused calls played.
    EXPECT_EQ(manager_->effectChannel(0)->isPlaying(), false) << "nothing played";
}

TEST_F(SoundLuaTest, TheSettingsAreReadOnlyValuesWithoutAGlobalOfTheirOwn) {
    EXPECT_EQ(lua_.value("FXSettings"), "nil");
    EXPECT_EQ(lua_.value("FX.FX_StopBGMAuto"), "FX_StopBGMAuto");
    EXPECT_TRUE(lua_.truth("FX.FX_Skill == SoundManager.FXSettings.FX_Skill"));
    EXPECT_TRUE(lua_.truth("FX.FX_Skill ~= FX.FX_Normal"));
    // Being userdata, a setting cannot be confused with a number, so PlaySoundEffect can refuse a
    // plain 2 in its place.
    EXPECT_EQ(lua_.value("type(FX.FX_Normal)"), "userdata");
    EXPECT_EQ(lua_.value("FX.FX_Nothing"), "nil");
}

TEST_F(SoundLuaTest, PlayBGMFillsInLoopAndFades) {
    // The 1 is the fade-in of the new track and the 2 the fade-out of the old one. Track a falls
    // from 0.5 to 0.25 after 1 s; b takes over at 2 s and has risen to 0.5 of its full 1.0 half a
    // second later.
    lua_.run("m:PlayBGM('b', false, 1, 2)");
    EXPECT_EQ(manager_->musicSource()->clip()->name(), "a");
    step(1.0);
    EXPECT_EQ(manager_->musicSource()->volume(), 0.25f) << "a halfway through 2 s";
    step(1.0);
    EXPECT_EQ(manager_->musicSource()->clip()->name(), "b");
    EXPECT_FALSE(manager_->musicSource()->loop());
    step(0.5);
    EXPECT_EQ(manager_->musicSource()->volume(), 0.5f) << "b halfway through 1 s";

    // With only a name, the track loops and both fades take 0.5 s. Two steps of 0.25 s finish b,
    // and one more brings c to half of its 0.25. These steps and volumes are exact in binary, so
    // comparing floats for equality works.
    lua_.run("m:PlayBGM('c')");
    step(0.25);
    step(0.25);
    EXPECT_EQ(manager_->musicSource()->clip()->name(), "c");
    EXPECT_TRUE(manager_->musicSource()->loop());
    step(0.25);
    EXPECT_EQ(manager_->musicSource()->volume(), 0.125f) << "c halfway through 0.5 s";

    // A nil name passes the argument check and ends in a log message, not in a Lua error.
    lua_.run("m:PlayBGM(nil)");
    EXPECT_TRUE(log_.contains("PlayBGM name is not found : "));
}

TEST_F(SoundLuaTest, VariablesAndTheOtherMembers) {
    lua_.run("m.enableMusic = false");
    EXPECT_FALSE(manager_->musicSource()->isPlaying());
    EXPECT_EQ(lua_.value("m.enableMusic"), "false");
    lua_.run("m.enableMusic = true");
    EXPECT_TRUE(manager_->musicSource()->isPlaying());
    // With effects switched off the call returns -1, the same answer as for an unknown clip.
    lua_.run("m.enableSF = false");
    EXPECT_EQ(lua_.number("return m:PlaySoundEffect('click')"), -1);
    // Without an argument StopAll ends the effects and leaves the music playing; StopAll(true)
    // further down ends the music as well.
    lua_.run("m.enableSF = true m:PlaySoundEffect('long') m:StopAll()");
    EXPECT_FALSE(manager_->effectChannel(0)->isPlaying());
    EXPECT_TRUE(manager_->musicSource()->isPlaying());
    lua_.run("m:StopBGM()");
    EXPECT_FALSE(manager_->musicSource()->isPlaying());
    lua_.run("m:EnableBGM(true)");
    EXPECT_TRUE(manager_->musicSource()->isPlaying());
    lua_.run("m:StopAll(true)");
    EXPECT_FALSE(manager_->musicSource()->isPlaying());

    EXPECT_TRUE(lua_.truth("m == SoundManager.Active"));
    // Assigning nil only clears the static handle. The manager itself lives on, so m can be
    // assigned back.
    lua_.run("SoundManager.Active = nil");
    EXPECT_FALSE(SoundManager::Active);
    lua_.run("SoundManager.Active = m");
    EXPECT_EQ(SoundManager::Active.get(), manager_);
    // After the object is destroyed and a frame has passed, Active reads as nil. The variable m
    // still holds its old handle, and indexing it raises the error for a nil value.
    world_.destroy(manager_->sceneObject());
    step(0.125);
    EXPECT_EQ(lua_.value("SoundManager.Active"), "nil");
    EXPECT_NE(
        lua_.errorOf("return m.enableMusic").find("attempt to index enableMusic on a nil value"),
        std::string::npos);
}

TEST_F(SoundLuaTest, UISoundPlaySoundTakesAnOptionalIndex) {
    auto component = std::make_unique<UISound>();
    // Names and type are set before the component is handed to the world.
    component->m_ClipsName = std::vector<std::string>{"click", "boom"};
    component->m_Type = UISound::PlayType::ManualType;
    auto& sound =
        static_cast<UISound&>(world_.createObject("Button").addComponent(std::move(component)));
    lua_.setGlobal("u", platform::Handle<UISound>(&sound));
    // A missing index plays the first clip, 1.9 is cut to 1 and plays "boom", and the negative
    // -1.5 ends up at the first clip again.
    lua_.run("u:PlaySound() u:PlaySound(1.9) u:PlaySound(-1.5)");
    EXPECT_EQ(started(),
              (std::vector<std::string>{"click pitch 1.0", "boom pitch 1.0", "click pitch 1.0"}));
    EXPECT_NE(
        lua_.errorOf("u:PlaySound(1, 2)").find("invalid arguments to method: UISound.PlaySound"),
        std::string::npos);
}

}  // namespace
}  // namespace keel::test
