/*
 * Builds scene objects from JSON text and checks that components come out with the fields and
 * references the text gives them. The fixture registers component types by name first, because the
 * documents name their components by type; the text is then parsed and built into the fixture's
 * world. References are compared by pointer with the objects and components found through the
 * tree. Most tests also run a frame, since scaling and the scaler look-up happen there and not
 * during the build. Errors go to the fixture's log, which is checked for being empty or for its
 * exact lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aspect_fixture.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/bundle_format.h"
#include "platform/json/json.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"
#include "ui_adapt/position_components.h"
#include "ui_adapt/scale_components.h"
#include "ui_adapt/size_components.h"
#include "ui_adapt/small_ui_pieces.h"
#include "ui_adapt/ui_adapt_components.h"
#include "ui_adapt/ui_splash_scale.h"

namespace keel::test {
namespace {

using platform::ComponentRegistry;
using platform::Json;
using platform::SceneObject;
using platform::Vec3;

// The UI layer's own types as this test needs them in documents.
void registerUiLayerForTheTest() {
    // CanvasScaler is the one type here with a settable field, so a document can name the other
    // three but give them no fields. The setter takes element 0 as the width and element 1 as the
    // height, and expects a list with at least two numbers.
    auto& registry = ComponentRegistry::shared();
    registry.add<platform::Canvas>("Canvas");
    registry.add<platform::CanvasScaler>(
        "CanvasScaler", {{"referenceResolution",
                          ComponentRegistry::field<platform::CanvasScaler>(
                              [](platform::CanvasScaler& s, const Json& v) {
                                  s.referenceResolution = {v[0].get<float>(), v[1].get<float>()};
                              })}});
    registry.add<platform::RectTransform>("RectTransform");
    registry.add<platform::Text>("Text");
}

class SceneDocuments : public AspectFixture {
protected:
    // Runs before every test, so the same names are added to the shared registry again for each
    // one. Registration has to come before any build call, because a document refers to its
    // components only by these names.
    void SetUp() override {
        AspectFixture::SetUp();
        registerUiAdaptComponents();
        registerUiLayerForTheTest();
    }

    // Returns the top-level objects in document order, which the tests rely on: with kScene,
    // roots[0] is Scalers and roots[1] is Canvas. Children are reached through findChild.
    std::vector<SceneObject*> build(const char* text) {
        return platform::SceneBuilder(world).buildScene(Json::parse(text));
    }
};

// The root's scaler sits on an object outside its parents, named by path; the
// canvas has none, so only the reference can give the root a scaler.
constexpr const char* kScene = R"({"name": "s", "objects": [
  {"name": "Scalers", "components": [
     {"type": "CanvasScaler", "fields": {"referenceResolution": [400, 600]}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "UI", "scale": [2, 2, 1], "components": [
       {"type": "UI_AutoAspect", "fields": {"canvasScaler": "Scalers"}}], "children": [
      {"name": "Button", "position": [30, -60, 7], "components": [
         {"type": "UIPositionScale", "fields": {"ratio": 1, "m_scaleX": false}}]},
      {"name": "Label", "components": [{"type": "Text"}]},
      {"name": "Panel", "components": [
         {"type": "RectTransform"},
         {"type": "UIBinding", "fields": {
            "bindings": ["Canvas/UI/Button",
                         {"path": "UI/Button", "component": "UIPositionScale"}, null],
            "texts": ["Canvas/UI/Label"]}},
         {"type": "UIBgScale"}, {"type": "UIBgScale2"}, {"type": "UIButtonScale"},
         {"type": "UIButtonScale2", "fields": {"ratio": 0.25}},
         {"type": "UIFixedScale", "fields": {"m_type": 2}},
         {"type": "UIScrollViewScale", "fields": {"m_type": 2}},
         {"type": "UISizeScale",
          "fields": {"m_ratio": 2, "m_scaleWidth": false, "m_scaleHeight": false}},
         {"type": "Gradient3", "fields": {"topColor": [1, 2, 3, 4], "bottomColor": [5, 6, 7, 8]}},
         {"type": "EmptyUI"}, {"type": "TestCompression"}, {"type": "UISplashScale"}]}
    ]}
  ]}
]})";

TEST_F(SceneDocuments, HoldEveryComponentWithItsFieldsAndReferences) {
    display(400, 900);  // against 400 x 600: rx 1, ry 1.5, k = 2/3, a = 1.5
    const auto roots = build(kScene);
    ASSERT_EQ(roots.size(), 2u);
    frame();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();

    SceneObject& ui = *roots[1]->findChild("UI");
    const auto* root = ui.getComponent<UI_AutoAspect>();
    ASSERT_NE(root, nullptr);
    // The document names only the object "Scalers"; the field ends up holding the CanvasScaler
    // component on that object. Canvas has no scaler, so a search up through the parents could not
    // give this result.
    EXPECT_EQ(root->canvasScaler.get(), roots[0]->getComponent<platform::CanvasScaler>());
    EXPECT_EQ(root->m_refreshTimes, 1u);
    // The factor multiplies the scale from the document instead of replacing it: 2 × 2/3 is about
    // 1.333. The z scale stays at the document's 1.
    EXPECT_FLOAT_EQ(ui.transform().localScale.x, 2.0f * (1.0f / 1.5f));
    EXPECT_EQ(ui.transform().localScale.z, 1.0f);

    SceneObject& button = *ui.findChild("Button");
    const auto* position = button.getComponent<UIPositionScale>();
    EXPECT_EQ(position->ratio, 1.0f);
    EXPECT_FALSE(position->m_scaleX);
    // The document leaves m_scaleY out, so this is the default, and it is why y is scaled below
    // while m_scaleX is off.
    EXPECT_TRUE(position->m_scaleY);
    EXPECT_FLOAT_EQ(button.transform().localPosition.y, -90.0f) << "1.5 × -60";

    SceneObject& panel = *ui.findChild("Panel");
    const auto* binding = panel.getComponent<UIBinding>();
    ASSERT_EQ(binding->getBindings()->length(), 3);
    // A plain path gives the object itself, and the form with "component" gives that component on
    // the object. The first path starts at the root and the second one level below it, yet both
    // reach Button. The null entry keeps its slot, so the length is 3 and later indices would not
    // shift.
    EXPECT_EQ(binding->getBindings()->at(0), &button);
    EXPECT_EQ(binding->getBindings()->at(1), position);
    EXPECT_EQ(binding->getBindings()->at(2), nullptr);
    ASSERT_EQ(binding->getTexts()->length(), 1);
    EXPECT_EQ(binding->getTexts()->at(0), ui.findChild("Label")->getComponent<platform::Text>());

    EXPECT_EQ(panel.getComponent<UIButtonScale2>()->ratio, 0.25f);
    EXPECT_EQ(panel.getComponent<UIFixedScale>()->m_type, 2);
    EXPECT_EQ(panel.getComponent<UIScrollViewScale>()->m_type, 2);
    const auto* size = panel.getComponent<UISizeScale>();
    EXPECT_EQ(size->m_ratio, 2.0f);
    EXPECT_FALSE(size->m_scaleWidth);
    EXPECT_FALSE(size->m_scaleHeight);
    // The extra parentheses keep the preprocessor from splitting the braced colour at its commas
    // into several macro arguments.
    EXPECT_EQ(panel.getComponent<Gradient3>()->topColor(), (platform::Color32{1, 2, 3, 4}));
    EXPECT_EQ(panel.getComponent<Gradient3>()->bottomColor(), (platform::Color32{5, 6, 7, 8}));
    EXPECT_NE(panel.getComponent<EmptyUI>(), nullptr);
    EXPECT_NE(panel.getComponent<TestCompression>(), nullptr);
    EXPECT_NE(panel.getComponent<UISplashScale>(), nullptr);
}

TEST_F(SceneDocuments, ATemplateNamesItsOwnObjectsFromItsRoot) {
    const Json popup = Json::parse(R"({"name": "Popup", "components": [
        {"type": "UIBinding", "fields": {"bindings": ["Popup/Close"]}}],
        "children": [{"name": "Close"}]})");
    // Both instances get the same parent and the same names, so a path looked up from the scene
    // could find the first Popup's Close for both. Comparing with each instance's own child shows
    // that the path starts at the instance's root.
    SceneObject* a = platform::SceneBuilder(world).instantiate(popup, &ui);
    SceneObject* b = platform::SceneBuilder(world).instantiate(popup, &ui);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getComponent<UIBinding>()->getBindings()->at(0), a->findChild("Close"));
    EXPECT_EQ(b->getComponent<UIBinding>()->getBindings()->at(0), b->findChild("Close"));
}

TEST_F(SceneDocuments, BadFieldsAreLoggedAndTheRestIsBuilt) {
    // The bad values sit just past or well past a limit: 4294967296 is 2^32, the first integer
    // that needs more than 32 bits, and 1e300 is far above the largest float, about 3.4e38.
    // "Nowhere" and "Canvas/UI" are well-formed paths, so they pass as field values and fail only
    // when they are resolved at wake-up.
    const auto roots = build(R"({"name": "s", "objects": [{"name": "Canvas",
      "components": [{"type": "Canvas"},
                     {"type": "CanvasScaler", "fields": {"referenceResolution": [800, 600]}}],
      "children": [{"name": "UI", "components": [
        {"type": "UI_AutoAspect", "fields": {"canvasScaler": "Nowhere"}},
        {"type": "UIPositionScale", "fields": {"ratio": true, "m_scaleX": 1, "other": 2}},
        {"type": "UIFixedScale", "fields": {"m_type": 4294967296}},
        {"type": "UISizeScale", "fields": {"m_ratio": 1e300}},
        {"type": "UIBinding", "fields": {"bindings": [3], "texts": ["Canvas/UI"]}},
        {"type": "Gradient3", "fields": {"topColor": [1, 2, 3]}}]}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    const std::vector<std::string> expected = {
        // Fields in the document's sorted key order, then wake-up lines in
        // component order.
        "field 'm_scaleX' of 'UIPositionScale' not set: true or false is needed",
        "component type 'UIPositionScale' has no field 'other'",
        "field 'ratio' of 'UIPositionScale' not set: a number is needed",
        "field 'm_type' of 'UIFixedScale' not set: the integer is beyond 32 bits",
        "field 'm_ratio' of 'UISizeScale' not set: the number is beyond a float",
        "field 'bindings' of 'UIBinding' not set: a reference is a path, {\"path\", "
        "\"component\"} or {\"asset\"}",
        "field 'topColor' of 'Gradient3' not set: a list of four integers 0..255 is needed",
        "UI_AutoAspect on 'UI': no canvas scaler at 'Nowhere'; it is looked up on the first "
        "frame",
        "UISizeScale on 'UI': the scene object must carry a RectTransform",
        "UIBinding on 'UI': texts names nothing at 'Canvas/UI'"};
    // Compares the whole list, so a missing, extra or reordered line fails. It is taken before
    // frame(), which means that all ten lines must come from the build, wake-up included.
    EXPECT_EQ(log.errors(), expected);
    frame();
    SceneObject& ui = *roots[0]->findChild("UI");
    // The failed reference does not disable the component: on the first frame it finds the scaler
    // on the parent Canvas and refreshes once.
    EXPECT_EQ(ui.getComponent<UI_AutoAspect>()->m_refreshTimes, 1u) << "found by the look-up";
    // A rejected value leaves the default in place, here 0.5. The text reference that names
    // nothing keeps its slot and reads as null, because the UI object carries no Text.
    EXPECT_EQ(ui.getComponent<UIPositionScale>()->ratio, 0.5f);
    EXPECT_EQ(ui.getComponent<UIBinding>()->getTexts()->at(0), nullptr);
}

TEST_F(SceneDocuments, ASplashScalesByTheTextureItsRawImageTakesFromTheScenesBundle) {
    // registerUiLayerForTheTest adds no RawImage, and this document needs one whose texture field
    // can be set.
    platform::registerUiComponents(ComponentRegistry::shared());
    platform::BundleWriter writer("splash");
    writer.add("assets/ui/splash.png", platform::AssetType::Texture,
               platform::TextureAsset::describe(800, 400));
    platform::BundleLoadResult loaded = platform::AssetBundle::loadFromMemory(writer.build());
    ASSERT_TRUE(loaded) << loaded.error;
    // The context carries the bundle in which the texture path is looked up. The bundle belongs to
    // loaded, which stays in scope until the test ends and so outlasts the frame that reads the
    // texture's size.
    const platform::BuildContext context{platform::Handle<platform::Object>(loaded.bundle.get())};
    const auto roots = platform::SceneBuilder(world, context).buildScene(Json::parse(R"(
      {"name": "s", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
         {"type": "CanvasScaler", "fields": {"referenceResolution": [800, 600]}}],
       "children": [{"name": "Splash", "components": [{"type": "RectTransform"},
         {"type": "RawImage", "fields": {"texture": "assets/ui/splash.png"}},
         {"type": "UISplashScale"}]}]}]})"));
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    // A RawImage without a texture would leave the scale at 1, so the 1.5 below also shows that
    // the path was resolved to the 800 x 400 texture in the bundle.
    frame();
    // k = max(800 / 800, 600 / 400) on the reference's own aspect.
    EXPECT_EQ(roots[0]->findChild("Splash")->transform().localScale, (Vec3{1.5f, 1.5f, 1}));
}

}  // namespace
}  // namespace keel::test
