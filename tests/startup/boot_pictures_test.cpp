/*
 * Packs a small game and boots it to see how the sprite and image names in scene fields become
 * live references on Launch and GameMgr. packWith fills the fixture's source tree with a first
 * scene holding Launch and a bundled start scene holding GameMgr, then bootToGameManager loads
 * scene 0 and steps the world until GameMgr::Active is alive. The log sink is made after packing
 * and before booting, so the error lines compared at the end come from the boot. Names that
 * resolve are checked by asset path or handle, names that do not by an empty field and the exact
 * error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/bundle/asset.h"
#include "platform/ui/image.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

const char* kMain = "function Main(flag) print('Main ' .. tostring(flag)) end";

// The start-scene bundle: the start scene and five sprites, described only.
const char* kStartBundle = R"({"assets":{
  "start.scene.json":{"name":"assets/scenes/start.scene"},
  "bg.sprite":{"type":"sprite","name":"assets/ui/bg"},
  "logo.sprite":{"type":"sprite","name":"assets/ui/logo"},
  "special.sprite":{"type":"sprite","name":"assets/ui/special"},
  "login.sprite":{"type":"sprite","name":"assets/ui/login"},
  "own.sprite":{"type":"sprite","name":"assets/ui/own"}}})";

// launchFields is spliced in as raw JSON, so it must be a complete object: {"bg":"assets/ui/bg"},
// or {} when Launch gets no fields.
std::string firstScene(const std::string& launchFields) {
    return R"({"name":"first","objects":[{"name":"Launch","components":[{"type":"Launch","fields":)" +
           launchFields + "}]}]}";
}

// The UI event system, a canvas with a background image, and the game manager.
std::string startScene(const std::string& gameFields) {
    // Background's Image is written without a sprite, so a sprite found on it after the boot was
    // put there by the boot itself.
    return R"({"name":"start","objects":[{"name":"EventSystem","components":[{"type":"EventSystem"}]},)"
           R"({"name":"Canvas","children":[{"name":"Background","components":[{"type":"Image"}]}]},)"
           R"({"name":"GameMgr","components":[{"type":"GameMgr","fields":)" +
           gameFields + "}]}]}";
}

class BootPicturesTest : public GameFixture {
protected:
    // Sources have to be set before pack(), which writes them out and makes the world.
    // scenes/0.json becomes the scene that bootFirstScene() loads by index 0.
    void packWith(const std::string& launchFields, const std::string& gameFields) {
        source("lua/main.lua", kMain);
        source("scenes/0.json", firstScene(launchFields));
        source("bundles/scenes/start/content.json", kStartBundle);
        source("bundles/scenes/start/start.scene.json", startScene(gameFields));
        pack();
    }

    void bootToGameManager() {
        bootFirstScene();
        ASSERT_TRUE(stepUntil([] { return GameMgr::Active.alive(); }));
    }

    static std::string spritePath(const platform::Handle<platform::Object>& picture) {
        auto sprite = picture.as<platform::SpriteAsset>();
        return sprite ? sprite->path() : "<none>";
    }

    platform::Image* background() {
        platform::SceneObject* canvas = world().find("Canvas");
        platform::SceneObject* object = canvas ? canvas->findChild("Background") : nullptr;
        return object ? object->getComponent<platform::Image>() : nullptr;
    }
};

// The start scene gives GameMgr its own logo and main_bg, both assets/ui/own, yet Launch's
// pictures must win: logo ends as Launch's logo and main_bg as Launch's special. login_bg has no
// counterpart on Launch, so it keeps assets/ui/login from its own field.
TEST_F(BootPicturesTest, GameManagerTakesTheBootPicturesAtItsCreation) {
    packWith(R"({"bg":"assets/ui/bg","logo":"assets/ui/logo","special":"assets/ui/special"})",
             R"({"login_bg":"assets/ui/login","main_bg":"assets/ui/own","logo":"assets/ui/own",)"
             R"("m_bg":"Canvas/Background"})");
    CapturingLogSink log;
    bootToGameManager();
    Launch* launch = Launch::alive();
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(spritePath(launch->bg), "assets/ui/bg");
    EXPECT_EQ(spritePath(launch->logo), "assets/ui/logo");
    EXPECT_EQ(spritePath(launch->special), "assets/ui/special");

    GameMgr& game = *GameMgr::Active;
    ASSERT_NE(background(), nullptr);
    ASSERT_EQ(game.m_bg.get(), background());
    EXPECT_EQ(game.m_bg->sprite, launch->bg) << "the boot background is shown";
    EXPECT_EQ(game.logo, launch->logo);
    EXPECT_EQ(game.main_bg, launch->special);
    EXPECT_EQ(spritePath(game.login_bg), "assets/ui/login") << "from the start scene's bundle";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// GameMgr sits directly in scene 0 here, so no bundle stands behind its sprite names and logo
// stays empty. m_bg still resolves, because it is a path to an object inside the same scene. No
// step is needed before the checks: the scene load has already created the component.
TEST_F(BootPicturesTest, InABuildSceneSpritesHaveNoBundleToComeFrom) {
    source("lua/main.lua", kMain);
    source("scenes/0.json", startScene(R"({"logo":"assets/ui/own","m_bg":"Canvas/Background"})"));
    pack();
    CapturingLogSink log;
    bootFirstScene();
    ASSERT_TRUE(GameMgr::Active);
    EXPECT_FALSE(GameMgr::Active->logo);
    EXPECT_EQ(GameMgr::Active->m_bg.get(), background());
    EXPECT_EQ(log.errors(), std::vector<std::string>{
                                "GameMgr.logo: sprite 'assets/ui/own' not set: no bundle to take "
                                "it from"});
}

struct BadPicture {
    const char* what;
    const char* launchFields;
    const char* gameFields;
    std::vector<std::string> errors;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
    // raw bytes.
    friend void PrintTo(const BadPicture& c, std::ostream* os) { *os << c.what; }
};

class BadPictureTest : public BootPicturesTest, public ::testing::WithParamInterface<BadPicture> {};

TEST_P(BadPictureTest, IsAnErrorLineAndLeavesTheFieldNone) {
    const BadPicture& c = GetParam();
    packWith(c.launchFields, c.gameFields);
    CapturingLogSink log;
    bootToGameManager();
    Launch* launch = Launch::alive();
    ASSERT_NE(launch, nullptr);
    GameMgr& game = *GameMgr::Active;
    EXPECT_FALSE(launch->bg);
    EXPECT_FALSE(game.login_bg);
    // Rows whose m_bg is absent or does not lead to an Image leave the handle empty, so the sprite
    // can be checked only where m_bg was resolved.
    if (game.m_bg) {
        EXPECT_FALSE(game.m_bg->sprite);
    }
    // The whole list is compared, so order counts: in unknown_sprite the Launch.bg line comes
    // before the GameMgr.login_bg line, and one extra line fails the row.
    EXPECT_EQ(log.errors(), c.errors);
}

// not_a_sprite names an asset that is in the bundle but is not described as a sprite, and must
// give the same error as an unknown name. not_a_name puts a number and an array where text is
// needed, so it is refused as a field value, with a different message and no bundle lookup named
// in it.
INSTANTIATE_TEST_SUITE_P(
    Pictures, BadPictureTest,
    ::testing::Values(
        BadPicture{"unknown_sprite",
                   R"({"bg":"assets/ui/nothing"})",
                   R"({"login_bg":"assets/ui/nothing","m_bg":"Canvas/Background"})",
                   {"Launch.bg: no sprite 'assets/ui/nothing' in bundle 'scenes/start'",
                    "GameMgr.login_bg: no sprite 'assets/ui/nothing' in bundle 'scenes/start'"}},
        BadPicture{"not_a_sprite",
                   R"({"bg":"assets/scenes/start.scene"})",
                   R"({"m_bg":"Canvas/Background"})",
                   {"Launch.bg: no sprite 'assets/scenes/start.scene' in bundle 'scenes/start'"}},
        BadPicture{"missing_image",
                   R"({})",
                   R"({"m_bg":"Canvas/Nowhere"})",
                   {"GameMgr.m_bg: no UI image at 'Canvas/Nowhere' in its scene"}},
        BadPicture{"object_without_image",
                   R"({})",
                   R"({"m_bg":"EventSystem"})",
                   {"GameMgr.m_bg: no UI image at 'EventSystem' in its scene"}},
        BadPicture{"not_a_name",
                   R"({"bg":5})",
                   R"({"login_bg":[1]})",
                   {"field 'bg' of 'Launch' not set: a text is needed",
                    "field 'login_bg' of 'GameMgr' not set: a text is needed"}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace keel::test
