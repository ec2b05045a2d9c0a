/*
 * Runs short Lua scripts in the engine fixture and checks that lights and packaged texts behave
 * the same from scripts and from C++. The light tests build a one-object scene from JSON, then
 * compare what scripts read and write with the C++ component. The resource tests write a text file
 * into a temporary folder, make that folder the packaged one and load from it by name. Bad script
 * values must raise a Lua error, and bad scene fields a log line, and neither may change the
 * light.
 */
#include <string>

#include "engine_fixture.h"
#include "platform/fs/app_folders.h"
#include "platform/fx/fx_components.h"
#include "platform/json/json.h"
#include "platform/render/light.h"
#include "platform/scene/scene_builder.h"
#include "support/temp_folder.h"

namespace keel::platform {
namespace {

class LightTest : public testing::EngineFixture {
protected:
    LightTest() { registerFxComponents(); }

    Light* build(const char* fields) {
        // The fields are pasted into the scene text as they are, so they must be a whole JSON
        // object such as {"intensity": 2}.
        SceneObject* lamp = SceneBuilder(world).instantiate(Json::parse(
            std::string(R"({"name": "lamp", "components": [{"type": "Light", "fields": )") +
            fields + "}]}"));
        return lamp ? lamp->getComponent<Light>() : nullptr;
    }
};

TEST_F(LightTest, ASceneLightIsReadAndSetByScripts) {
    Light* light = build(R"({"color": [1, 0.5, 0], "intensity": 2})");
    ASSERT_NE(light, nullptr);
    run("light = Engine.SceneObject.Find('lamp'):GetComponent('Light')");
    // The scene gives three colour numbers, so the alpha read here is the default of 1.
    EXPECT_EQ(value("light.color"), "(1, 0.5, 0, 1)");
    EXPECT_EQ(number("return light.intensity"), 2);
    run("light.intensity = 0.5 light.color = Engine.Color.New(0, 0, 1, 0.5)");
    EXPECT_EQ(light->intensity(), 0.5f);
    EXPECT_EQ(light->color, (Color{0, 0, 1, 0.5f}));
    // In Lua 0/0 is NaN and 1/0 is infinity, so the rows cover a negative number and both kinds of
    // non-finite number.
    for (const char* refused : {"-1", "0/0", "1/0"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(errorOf(std::string("light.intensity = ") + refused),
                  "Engine.Light.intensity: a light's intensity is a finite number of 0 or more");
    }
    EXPECT_NE(errorOf("light.color = 1"), "<no error>");
    EXPECT_EQ(light->intensity(), 0.5f);
}

TEST_F(LightTest, BadSceneFieldsAreLoggedAndLeaveTheDefaults) {
    struct Case {
        const char* fields;
    } const cases[] = {
        {R"({"intensity": -1})"},      {R"({"intensity": "bright"})"},    {R"({"color": [1]})"},
        {R"({"color": [1, 2, "x"]})"}, {R"({"color": [1, 1, 1, 1, 1]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Emptied for each case, so that the count of one error belongs to this case alone.
        log.clear();
        // The lamps of earlier cases are still in the world under the same name; build returns the
        // light of the object it has just made, not one found by name.
        Light* light = build(c.fields);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->intensity(), 1.0f);
        EXPECT_EQ(light->color, Color{});
        EXPECT_EQ(log.errors().size(), 1u);
    }
}

class ResourcesTest : public testing::EngineFixture {
protected:
    ResourcesTest() : saved_(AppFolders::current()) {
        content.write("builtin/GameConfig.txt", "{\"ip\": \"1.2.3.4\"}");
        AppFolders::current().packaged = content.path();
    }
    // The folders are shared by the whole process. They are put back here, before the member
    // content is destroyed, so they don't keep naming the temporary folder.
    ~ResourcesTest() override { AppFolders::current() = saved_; }

    keel::test::TempFolder content;

private:
    AppFolders saved_;
};

TEST_F(ResourcesTest, BuiltInTextsLoadAsOneTextAssetEach) {
    run("config = Engine.Resources.Load('GameConfig')");
    EXPECT_EQ(text("return config.text"), "{\"ip\": \"1.2.3.4\"}");
    EXPECT_EQ(text("return config.name"), "GameConfig");
    // rawequal ignores any __eq, so both loads must return the very same Lua object, with or
    // without the type argument.
    EXPECT_TRUE(truth("rawequal(config, Engine.Resources.Load('GameConfig', Engine.TextAsset))"));
    // '../builtin/GameConfig' leads back to the file that exists, so nil there means that the name
    // itself is refused. select('#') counts results: 0 means that the call returns nothing, not
    // even nil.
    struct Case {
        const char* call;
        const char* result;
    } const cases[] = {
        {"Engine.Resources.Load('GameConfig', Engine.Texture)", "nil"},
        {"Engine.Resources.Load('missing')", "nil"},
        {"Engine.Resources.Load('../builtin/GameConfig')", "nil"},
        {"Engine.Resources.Load('')", "nil"},
        {"select('#', Engine.Resources.UnloadUnusedAssets())", "0"},
        {"Engine.DataAsset ~= nil", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(c.call), c.result) << c.call;
    EXPECT_NE(errorOf("Engine.Resources.Load({})"), "<no error>");
    EXPECT_NE(errorOf("Engine.Resources.Load('GameConfig', 5)"), "<no error>");
}

}  // namespace
}  // namespace keel::platform
