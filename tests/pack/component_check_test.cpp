// Scenes and templates name only component types and fields that the player
// registers: the pipeline refuses any other in one line naming the file, the
// object by its path of names, the type and the field.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "pack/component_catalog.h"
#include "pack/pipeline.h"
#include "pack_fixture.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/installer.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;
using platform::ComponentRegistry;

// Adds nothing to Component, so the one class can be registered under every type name; the tests
// tell types apart by that name alone.
class Part : public platform::Component {};

void addPart(ComponentRegistry& registry, const std::string& type,
             std::initializer_list<const char*> fields) {
    // The setters are default-constructed because the check needs only the map's keys. A registry
    // filled this way serves to check documents, not to fill components.
    std::map<std::string, ComponentRegistry::FieldSetter> setters;
    for (const char* field : fields)
        setters.emplace(field, ComponentRegistry::FieldSetter{});
    registry.add<Part>(type, std::move(setters));
}

// The kinds of component the sample game's start scene uses: types without
// fields, fields of vectors, a field whose value is a list of objects with
// keys of their own, several components on one object.
void installSampleKinds(platform::Installer& installer) {
    installer.components([](ComponentRegistry& registry) {
        addPart(registry, "GameMgr", {});
        addPart(registry, "Camera", {});
        addPart(registry, "Image", {});
        addPart(registry, "Button", {});
        // The field lists matter to the refusals below: sizeDelta belongs to RectTransform, so the
        // same field on Image, which has none, must be refused.
        addPart(registry, "RectTransform", {"sizeDelta", "anchoredPosition"});
        addPart(registry, "SoundManager", {"m_sfxChannelsNumber", "m_myac"});
    });
}

class ComponentCheckTest : public PackFixture {
protected:
    // Only writes the source. Each test adds its own documents before it packs, since a build here
    // would not see them.
    void SetUp() override { writeSampleSource(); }

    // Plain options() leaves the component check off; the refusal test uses that difference to
    // show that a document is refused for its names alone.
    ContentOptions checkedOptions() const {
        ContentOptions checked = options();
        checked.components = ComponentCatalog::ofInstall(&installSampleKinds);
        return checked;
    }
};

// The keys _clip and _volume are not registered anywhere. They pass because the check covers the
// names directly under "fields" and does not look into a field's value. Canvas shows that an
// object may have no components at all.
constexpr const char* kSampleLikeScene = R"({"name": "start", "objects": [
  {"name": "GameMgr", "components": [{"type": "GameMgr"}]},
  {"name": "UICamera", "components": [{"type": "Camera", "fields": {}}]},
  {"name": "Sound", "components": [{"type": "SoundManager", "fields": {
    "m_sfxChannelsNumber": 2,
    "m_myac": [{"_clip": "theme", "_volume": 0.5}, {"_clip": "click", "_volume": 1}]}}]},
  {"name": "Canvas", "children": [
    {"name": "Start", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [200, 60], "anchoredPosition": [0, -150]}},
      {"type": "Image"},
      {"type": "Button"}]}]}]})";

// A template is a single root object, without the "objects" list of a scene. Its child has no
// name, which is allowed.
constexpr const char* kSampleLikeTemplate = R"({"name": "Hero", "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [1, 2]}}], "children": [
  {"components": [{"type": "Image"}, {"type": "Button", "fields": {}}]}]})";

// Covers the three places a document can come from here: the scenes folder, a scene inside a
// bundle and a template inside a bundle.
TEST_F(ComponentCheckTest, DocumentsOfKnownTypesAndFieldsPack) {
    source("scenes/start.json", kSampleLikeScene);
    source("bundles/a/start.scene.json", kSampleLikeScene);
    source("bundles/a/hero.template.json", kSampleLikeTemplate);
    const PackResult result = buildContent(sourcePath(), outPath(), checkedOptions());
    EXPECT_TRUE(result.ok()) << result.error();
}

// One document that must be refused, with the error it must give.
struct Refusal {
    // Becomes the test's name with every character other than a letter or digit turned into an
    // underscore, so labels must still differ after that.
    const char* label;
    // Relative to the source folder; the error line starts with the same path.
    const char* file;
    const char* document;
    const char* line;  // the whole error line
};

// Each document holds one fault, so the expected line does not depend on which fault is found
// first. Paths join object names with slashes: Start under the second Panel of Canvas gives
// 'Canvas/Panel/Start', and a nameless child counts as 'Object'. In the last row JSON turns \n
// into a real line break, which the error must print as the four characters \x0a to stay on one
// line.
const Refusal kRefusals[] = {
    {"unknown type", "scenes/bogus.json",
     R"({"objects": [{"name": "Start", "components": [{"type": "Bogus"}]}]})",
     "scenes/bogus.json: object 'Start': unknown component type 'Bogus'"},
    {"type names differ in case", "bundles/a/menu.scene.json",
     R"({"objects": [{"name": "Start", "components": [{"type": "image"}]}]})",
     "bundles/a/menu.scene.json: object 'Start': unknown component type 'image'"},
    {"unknown field", "bundles/a/menu.scene.json",
     R"({"objects": [{"name": "Canvas", "children": [{"name": "Start", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [1, 2], "sizeDelt": [1, 2]}}]}]}]})",
     "bundles/a/menu.scene.json: object 'Canvas/Start': component type 'RectTransform' has no "
     "field 'sizeDelt'"},
    {"a field of another type", "scenes/field.json",
     R"({"objects": [{"name": "Start", "components": [
        {"type": "Image", "fields": {"sizeDelta": [1, 2]}}]}]})",
     "scenes/field.json: object 'Start': component type 'Image' has no field 'sizeDelta'"},
    {"a later component of an object", "scenes/later.json",
     R"({"objects": [{"name": "Start", "components": [{"type": "Image"}, {"type": "Imag"}]}]})",
     "scenes/later.json: object 'Start': unknown component type 'Imag'"},
    {"a later root of a scene", "scenes/roots.json",
     R"({"objects": [{"name": "Fine", "components": [{"type": "Image"}]},
                     {"name": "Odd", "components": [{"type": "Bogus"}]}]})",
     "scenes/roots.json: object 'Odd': unknown component type 'Bogus'"},
    {"a nested object after a sound sibling", "bundles/b/deep.scene.json",
     R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Panel", "children": [{"name": "Fine", "components": [{"type": "Image"}]}]},
        {"name": "Panel", "children": [{"name": "Start", "components": [{"type": "Bogus"}]}]}]}]})",
     "bundles/b/deep.scene.json: object 'Canvas/Panel/Start': unknown component type 'Bogus'"},
    {"a template's root", "bundles/c/hero.template.json",
     R"({"name": "Hero", "components": [{"type": "Image", "fields": {"colour": [1, 1, 1, 1]}}]})",
     "bundles/c/hero.template.json: object 'Hero': component type 'Image' has no field 'colour'"},
    {"a template's child without a name", "bundles/c/hero.template.json",
     R"({"name": "Hero", "children": [{"components": [{"type": "Bogus"}]}]})",
     "bundles/c/hero.template.json: object 'Hero/Object': unknown component type 'Bogus'"},
    {"names that are no single line", "scenes/lines.json",
     R"({"objects": [{"name": "A\nB", "components": [{"type": "Bo\ngus"}]}]})",
     "scenes/lines.json: object 'A\\x0aB': unknown component type 'Bo\\x0agus'"},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ComponentRefusalTest : public ComponentCheckTest,
                             public ::testing::WithParamInterface<Refusal> {};

TEST_P(ComponentRefusalTest, BuildAndPublishRefuseInOneLine) {
    const Refusal& bad = GetParam();
    source(bad.file, bad.document);
    // Both modes use the same output folder, which works because a refusal must leave none behind.
    for (const bool publish : {false, true}) {
        SCOPED_TRACE(publish ? "publish" : "build");
        const PackResult result = publish
                                      ? publishContent(sourcePath(), outPath(), checkedOptions())
                                      : buildContent(sourcePath(), outPath(), checkedOptions());
        EXPECT_FALSE(result.ok());
        // Compares the whole text, so an extra line or a second reported fault fails too.
        EXPECT_EQ(result.error(), bad.line);
        // Holds only while nothing has packed successfully into this folder, so the unchecked
        // build has to stay after the loop.
        EXPECT_FALSE(fs::exists(outPath()));
    }
    // Unchecked, the same document packs: its shape is sound.
    EXPECT_TRUE(buildContent(sourcePath(), outPath(), options()).ok());
}

INSTANTIATE_TEST_SUITE_P(Table, ComponentRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name: "a template's root" becomes "a_template_s_root".
                             std::string name;
                             // The cast to unsigned char below is needed because isalnum is
                             // undefined for negative char values.
                             for (const char c : std::string(info.param.label))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Needs no fixture, as the catalog comes from an install function and no files are involved.
TEST(ComponentCatalogTest, ReadsAnInstallWithoutTouchingTheSharedRegistry) {
    const ComponentCatalog catalog = ComponentCatalog::ofInstall([](platform::Installer& i) {
        i.components(
            [](ComponentRegistry& registry) { addPart(registry, "CatalogOnlyPart", {"m_speed"}); });
    });
    EXPECT_TRUE(catalog.hasType("CatalogOnlyPart"));
    EXPECT_TRUE(catalog.hasField("CatalogOnlyPart", "m_speed"));
    // Field names are matched with case, as type names are.
    EXPECT_FALSE(catalog.hasField("CatalogOnlyPart", "m_Speed"));
    // An unknown type simply has no fields; asking about one is not an error.
    EXPECT_FALSE(catalog.hasField("Elsewhere", "m_speed"));
    // The name is registered nowhere else in these tests, so finding it in the shared registry
    // would mean that ofInstall had leaked into it.
    EXPECT_FALSE(ComponentRegistry::shared().contains("CatalogOnlyPart"));
}

}  // namespace
}  // namespace keel::pack
