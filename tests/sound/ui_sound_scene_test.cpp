/*
 * Builds a menu from a scene document and clicks it through the UI layer to see which sounds
 * start. Pointer input is queued and a stepped frame handles it; the UISound beside a Button or
 * Toggle then has the active manager play, and the recorder notes the start. The manager has to
 * exist before the scene is built, because an object without a control plays while it is created.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/json/json.h"
#include "platform/scene/installer.h"
#include "platform/scene/scene_builder.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_install.h"
#include "platform/ui/ui_system.h"
#include "sound/sound_install.h"
#include "sound_fixture.h"

namespace keel::test {
namespace {

// UISound on the real UI controls of a scene document, clicked through the
// UI layer's pointer input as the player's components have them.
class UISoundSceneTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // Device::current() is shared by the whole process, so a copy is kept for TearDown to put
        // back. The click points below hold for 800 x 600 alone.
        saved_ = platform::Device::current();
        platform::Device::current().screenWidth = 800;
        platform::Device::current().screenHeight = 600;
        platform::Installer installer =
            platform::Installer::forComponents(platform::ComponentRegistry::shared());
        platform::installUi(installer);
        installSound(installer);
    }
    void TearDown() override {
        platform::Device::current() = saved_;
        SoundFixture::TearDown();
    }

    // A press and a release at one point of the 800 x 600 display.
    void click(float x, float y) {
        for (auto type : {platform::PointerInput::Type::Down, platform::PointerInput::Type::Up}) {
            // A frame follows each input, so the press is handled before the release is queued.
            platform::UiSystem::of(world_).queueInput({type, {x, y}, 0});
            step(0.125);
        }
    }

    // The effects started since the last call.
    std::vector<std::string> started() {
        std::vector<std::string> out;
        for (const auto& event : played_.events()) {
            if (event.kind == platform::AudioEvent::Kind::Start)
                out.push_back(event.clip);
        }
        played_.clear();
        return out;
    }

    platform::Device saved_;
};

TEST_F(UISoundSceneTest, ButtonClicksAndToggleChangesEachPlayTheirSound) {
    makeManager(4);
    // Ok is centred at (250, 300) on the display, Check at (550, 300).
    const platform::Json scene = platform::Json::parse(R"({"name": "Menu", "objects": [
      {"name": "Events", "components": [{"type": "EventSystem"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Ok", "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [200, 40],
                                               "anchoredPosition": [-150, 0]}},
          {"type": "Image"}, {"type": "Button"},
          {"type": "UISound", "fields": {"m_ClipsName": ["click"]}}]},
        {"name": "Check", "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [200, 40],
                                               "anchoredPosition": [150, 0]}},
          {"type": "Image"}, {"type": "Toggle"},
          {"type": "UISound", "fields": {"m_ClipsName": ["boom"]}}]},
        {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "UISound", "fields": {"m_ClipsName": ["long"]}}]}
      ]}]})");
    // The two are the root objects Events and Canvas; the children are not counted. Ok's x is 800
    // / 2 - 150 = 250, and at a width of 200 it covers 150 to 350, clear of Check, which begins at
    // 450.
    ASSERT_EQ(platform::SceneBuilder(world_).buildScene(scene).size(), 2u);
    EXPECT_EQ(started(), std::vector<std::string>{"long"})
        << "an object with neither control plays once, at creation";

    step(0.125);
    click(250, 300);
    EXPECT_EQ(started(), std::vector<std::string>{"click"});
    click(250, 300);
    EXPECT_EQ(started(), std::vector<std::string>{"click"});

    click(550, 300);
    EXPECT_EQ(started(), std::vector<std::string>{"boom"}) << "switched on";
    click(550, 300);
    EXPECT_EQ(started(), std::vector<std::string>{"boom"}) << "switched off";
    EXPECT_TRUE(log_.errors().empty());
}

}  // namespace
}  // namespace keel::test
