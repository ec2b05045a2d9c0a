/*
 * Tests bundle:Instantiate, which builds scene objects from JSON templates stored in a bundle. The
 * fixture packs one good template, two faulty ones and a text asset, then exposes the loaded
 * bundle to scripts. One test creates copies from Lua and inspects them through the C++ world; the
 * other matches each kind of failure to its error text.
 */
#include <memory>
#include <string>

#include "engine_fixture.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/bundle_format.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {
namespace {

// Template assets are found by their name ("hero.template") or full path.
class BundleInstantiateTest : public testing::EngineFixture {
protected:
    BundleInstantiateTest() {
        BundleWriter writer("units");
        // Only the last extension is dropped for the short name, so this asset is called
        // hero.template and not hero.
        writer.add("assets/units/hero.template.json", AssetType::Template,
                   std::string_view(R"({"name": "hero", "position": [1, 2, 3],
                                        "children": [{"name": "weapon"}]})"));
        // This JSON breaks off in the middle and cannot be parsed, whereas odd below parses but
        // has a number as its name. The two fail at different stages and give different errors.
        writer.add("assets/units/broken.template.json", AssetType::Template,
                   std::string_view(R"({"name": )"));
        writer.add("assets/units/odd.template.json", AssetType::Template,
                   std::string_view(R"({"name": 5})"));
        // An asset of another type must not be picked up as a template even when its name matches.
        writer.add("assets/units/notes.txt", AssetType::Text, std::string_view("hero"));
        BundleLoadResult loaded = AssetBundle::loadFromMemory(writer.build());
        EXPECT_TRUE(loaded) << loaded.error;
        bundle = std::move(loaded.bundle);
        setGlobal("bundle", *bundle);
    }

    std::unique_ptr<AssetBundle> bundle;
};

TEST_F(BundleInstantiateTest, CopiesATemplateAsARootOrUnderAParent) {
    // The first copy has no parent argument and becomes a root; the second is found by full path
    // and goes under stage.
    run("a = bundle:Instantiate('hero.template') "
        "stage = Engine.SceneObject.New('stage') "
        "b = bundle:Instantiate('assets/units/hero.template.json', stage)");
    EXPECT_EQ(text("return a.name .. ' ' .. a:FindChild('weapon').name"), "hero weapon");
    EXPECT_TRUE(truth("not rawequal(a, b)"));
    SceneObject* stage = world.find("stage");
    ASSERT_NE(stage, nullptr);
    // ASSERT stops the test here, because the lines below index the first child.
    ASSERT_EQ(stage->children().size(), 1u);
    EXPECT_EQ(stage->children()[0]->name(), "hero");
    EXPECT_EQ(stage->children()[0]->transform().localPosition, (Vec3{1, 2, 3}));
    EXPECT_EQ(world.find("hero")->parent(), nullptr) << "the first copy is a root";
}

TEST_F(BundleInstantiateTest, WhatIsNoTemplateIsAScriptError) {
    struct Case {
        const char* name;
        const char* error;
    } const cases[] = {
        {"hero", "no template 'hero' in bundle 'units'"},
        {"notes", "no template 'notes' in bundle 'units'"},
        {"broken.template", "template 'broken.template' is unreadable"},
        {"odd.template", "template 'odd.template' could not be built (see the log)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = errorOf(std::string("bundle:Instantiate('") + c.name + "')");
        // Finding the text at position 0 checks the start of the message and lets more follow it.
        EXPECT_EQ(error.find(c.error), 0u) << error;
    }
    // After unloading, the call fails on the destroyed bundle before any template is looked up.
    run("bundle:Unload(true)");
    EXPECT_EQ(errorOf("bundle:Instantiate('hero.template')"),
              "attempt to call Instantiate on a destroyed AssetBundle");
}

}  // namespace
}  // namespace keel::platform
