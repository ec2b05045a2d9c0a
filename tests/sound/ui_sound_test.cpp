/*
 * Checks when UISound plays and what it asks of the manager, with fake controls in place of a real
 * button and toggle. makeSound fills the fields, adds the component to a new object and keeps its
 * controls in controls_; a test then fires click or toggle and reads the starts through started.
 * The random draw is replaced too: it takes results from draws_, or 0 when that is empty, and
 * notes in counts_ how many names it was offered. A play at creation needs a manager made before
 * the sound.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sound/ui_sound.h"
#include "sound_fixture.h"

namespace keel::test {
namespace {

using FX = SoundManager::FXSettings;
using Type = UISound::PlayType;
using Names = std::vector<std::string>;
using Plays = std::vector<std::string>;

// The UI controls of one scene object: which of a button and a toggle it
// has, and the listeners added to them.
class FakeControls final : public UIControlEvents {
public:
    FakeControls(bool button, bool toggle) : button_(button), toggle_(toggle) {}

    bool listenToButtonClick(platform::SceneObject&,
                             std::function<void()> listener) const override {
        // False tells UISound that the control is missing: it goes on to the toggle, and without
        // that to a play at creation. The listener is dropped, so listeners counts the accepted
        // ones.
        if (!button_)
            return false;
        clicks_.push_back(std::move(listener));
        return true;
    }
    bool listenToToggleChange(platform::SceneObject&,
                              std::function<void(bool)> listener) const override {
        if (!toggle_)
            return false;
        changes_.push_back(std::move(listener));
        return true;
    }

    void click() const {
        for (const auto& listener : clicks_)
            listener();
    }
    void toggle(bool on) const {
        for (const auto& listener : changes_)
            listener(on);
    }
    std::size_t listeners() const { return clicks_.size() + changes_.size(); }
    std::size_t clickListeners() const { return clicks_.size(); }

private:
    bool button_;
    bool toggle_;
    // Mutable because the listen methods are const yet have to store what they are given.
    mutable std::vector<std::function<void()>> clicks_;
    mutable std::vector<std::function<void(bool)>> changes_;
};

class UISoundTest : public SoundFixture {
protected:
    // Designated initializers must name fields in the order declared here, so moving one breaks
    // calls such as {.button = true, .names = ...}. An empty Setup is a normal effect sound
    // without controls.
    struct Setup {
        bool button = false;
        bool toggle = false;
        Type type = Type::NormalType;
        std::vector<std::string> names = {"click", "boom"};
        bool noList = false;  // an absent list, not an empty one
        bool isBGM = false;
        FX fx = FX::FX_Normal;
    };

    UISound& makeSound(const Setup& setup) {
        controls_ = std::make_shared<FakeControls>(setup.button, setup.toggle);
        auto sound = std::make_unique<UISound>(controls_, [this](int count) {
            counts_.push_back(count);
            const int drawn = draws_.empty() ? 0 : draws_.front();
            if (!draws_.empty())
                draws_.pop_front();
            return drawn;
        });
        if (setup.noList)
            sound->m_ClipsName.reset();
        else
            sound->m_ClipsName = setup.names;
        sound->m_Type = setup.type;
        sound->m_isBGM = setup.isBGM;
        sound->m_fxSettings = setup.fx;
        // The fields are set before this line because the component acts on them as it is added:
        // it wires itself to the controls or plays at once. Set later, they would miss that.
        return static_cast<UISound&>(world_.createObject("Button").addComponent(std::move(sound)));
    }

    // The clips started since the last call, as "effect name" / "music name".
    std::vector<std::string> started() {
        std::vector<std::string> out;
        for (const auto& event : played_.events()) {
            if (event.kind == platform::AudioEvent::Kind::Start)
                out.push_back((event.channel == "music" ? "music " : "effect ") + event.clip);
        }
        played_.clear();
        return out;
    }

    std::shared_ptr<FakeControls> controls_;
    std::deque<int> draws_;
    std::vector<int> counts_;
};

// Which event plays, for each kind of object and play type.
TEST_F(UISoundTest, WiringTable) {
    // A click and both toggles are fired in each row, whatever controls it has, so a listener on
    // the wrong control shows up as an unexpected start. With both controls the button wins.
    // Manual type and an absent list add no listener, whereas an empty list adds one that plays
    // nothing.
    struct Row {
        const char* what;
        Setup setup;
        Plays atCreation;
        Plays perClick;
        Plays perToggle;  // for on and for off
        std::size_t listeners;
    } const rows[] = {
        {"button, normal", {.button = true}, {}, {"effect click"}, {}, 1},
        {"toggle, normal", {.toggle = true}, {}, {}, {"effect click"}, 1},
        {"button and toggle: the button only",
         {.button = true, .toggle = true},
         {},
         {"effect click"},
         {},
         1},
        {"neither: once at creation", {}, {"effect click"}, {}, {}, 0},
        {"button, together",
         {.button = true, .type = Type::TogetherType},
         {},
         {"effect click", "effect boom"},
         {},
         1},
        {"button, manual: clicks play nothing",
         {.button = true, .type = Type::ManualType},
         {},
         {},
         {},
         0},
        {"neither, manual: nothing at creation", {.type = Type::ManualType}, {}, {}, {}, 0},
        {"button, empty list: listens, plays nothing",
         {.button = true, .names = Names{}},
         {},
         {},
         {},
         1},
        {"button, no list: does not listen", {.button = true, .noList = true}, {}, {}, {}, 0},
        {"button, music", {.button = true, .isBGM = true}, {}, {"music click"}, {}, 1},
        {"button, together as music: effects still",
         {.button = true, .type = Type::TogetherType, .isBGM = true},
         {},
         {"effect click", "effect boom"},
         {},
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SoundManager::Active.reset();
        played_.clear();
        // The manager comes before the sound, since the row with neither control plays during
        // makeSound.
        SoundManager& manager = makeManager(4);
        UISound& sound = makeSound(row.setup);
        EXPECT_EQ(started(), row.atCreation);
        EXPECT_EQ(controls_->listeners(), row.listeners);
        controls_->click();
        EXPECT_EQ(started(), row.perClick);
        // Frees the channels and ends the music, so the next event starts from a quiet manager.
        manager.StopAll(true);
        controls_->toggle(true);
        EXPECT_EQ(started(), row.perToggle);
        manager.StopAll(true);
        controls_->toggle(false);
        EXPECT_EQ(started(), row.perToggle);
        world_.destroy(sound.sceneObject());
        world_.destroy(manager.sceneObject());
        step(0.125);
    }
}

TEST_F(UISoundTest, EachClickPlaysTheFirstNameWithTheEffectSetting) {
    makeManager();
    SoundManager::Active->PlayBGM("a", true, 0.0f, 0.0f);
    UISound& sound = makeSound({.button = true, .fx = FX::FX_StopBGM});
    controls_->click();
    controls_->click();
    EXPECT_EQ(started(), (Plays{"music a", "effect click", "effect click"}));
    EXPECT_FALSE(SoundManager::Active->musicSource()->isPlaying()) << "FX_StopBGM";
    sound.PlaySound(1);
    EXPECT_EQ(started(), (Plays{"effect boom"}));
}

TEST_F(UISoundTest, RandomTypeDrawsAnewOnEveryClick) {
    makeManager();
    makeSound({.button = true, .type = Type::RandomType, .names = Names{"click", "boom", "long"}});
    // Draws 2, 0, 1 pick long, click, boom. The count of 3 is noted once per click, which shows
    // that a draw is not kept for the next one.
    draws_ = {2, 0, 1};
    for (int i = 0; i < 3; ++i)
        controls_->click();
    EXPECT_EQ(started(), (Plays{"effect long", "effect click", "effect boom"}));
    EXPECT_EQ(counts_, (std::vector<int>{3, 3, 3}));
}

TEST_F(UISoundTest, TogetherTypeWithMoreNamesThanChannelsWritesTheManagersLine) {
    makeManager(2);
    makeSound(
        {.button = true, .type = Type::TogetherType, .names = Names{"click", "boom", "long"}});
    // Three names for two channels: the manager refuses the whole list, so not even the first two
    // play.
    controls_->click();
    EXPECT_TRUE(started().empty());
    EXPECT_EQ(log_.errors().size(), 1u);
}

TEST_F(UISoundTest, SkillSettingFollowsTheTimeScaleOnlyTogether) {
    SoundManager& manager = makeManager(4);
    world_.clock().timeScale = 0.5;
    // Together type goes through the manager's list form, where FX_Skill takes the time scale as
    // pitch; normal type goes through the form for one name, which keeps 1.0. StopAll in between
    // frees channel 0 for the second play.
    UISound& together = makeSound({.type = Type::TogetherType, .fx = FX::FX_Skill});
    EXPECT_EQ(manager.effectChannel(0)->pitch(), 0.5f);
    EXPECT_EQ(manager.effectChannel(1)->pitch(), 0.5f);
    manager.StopAll();
    together.m_Type = Type::NormalType;
    together.PlaySound();
    EXPECT_EQ(manager.effectChannel(0)->pitch(), 1.0f);
}

TEST_F(UISoundTest, IndexesOutsideTheListAndAMissingManagerPlayNothing) {
    SoundManager& manager = makeManager();
    UISound& sound = makeSound({.type = Type::ManualType, .names = Names{"click", "boom", "long"}});
    // Three names have the indexes 0 to 2, so 3 is the first one past the end.
    for (int index : {5, 3, -2})
        sound.PlaySound(index);
    EXPECT_TRUE(started().empty());
    sound.PlaySound();
    EXPECT_EQ(started(), (Plays{"effect click"}));

    world_.destroy(manager.sceneObject());
    step(0.125);
    // Active is not reset by hand at this point: the destruction alone must keep PlaySound from
    // reaching the old manager.
    sound.PlaySound(0);
    EXPECT_TRUE(started().empty()) << "the manager in Active was destroyed";

    SoundManager::Active.reset();
    makeSound({});
    EXPECT_TRUE(started().empty()) << "no manager yet at creation";
}

TEST_F(UISoundTest, MusicClickFadesTheOldTrackOutAndChangesNothingWhilePlaying) {
    SoundManager& manager = makeManager();
    manager.PlayBGM("b", true, 0.0f, 0.0f);
    makeSound({.button = true, .names = Names{"a"}, .isBGM = true});
    controls_->click();
    // The requested track is current at once, while the source still plays b's fade-out.
    EXPECT_EQ(manager.currentTrack()->_name, "a");
    step(0.25);
    EXPECT_EQ(manager.musicSource()->volume(), 0.5f) << "b halfway through a 0.5 s fade-out";
    step(0.25);
    step(0.25);
    EXPECT_EQ(manager.musicSource()->clip()->name(), "a");
    EXPECT_EQ(manager.musicSource()->volume(), 0.25f) << "a halfway through a 0.5 s fade-in";
    played_.clear();
    // a is only halfway through its fade-in here, and the click must neither restart it nor begin
    // another switch.
    controls_->click();
    step(0.25);
    EXPECT_TRUE(played_.events().empty());
}

TEST_F(UISoundTest, AListenerOutlivingItsComponentDoesNothing) {
    makeManager();
    UISound& sound = makeSound({.button = true});
    world_.destroy(sound.sceneObject());
    step(0.125);
    // controls_ still holds the listener after the component is gone, so the listener itself has
    // to find out that its component no longer exists before using it.
    controls_->click();
    EXPECT_TRUE(started().empty());
}

}  // namespace
}  // namespace keel::test
