/*
 * Tests how rich text markup for emotes, pictures and animated blocks becomes child objects of the
 * widget. Setting the text parses it, turns each asset path into a bundle name and records the
 * size of what it finds, or logs a line and shows the markup as glyphs. The children appear only
 * after later frames, so most tests use show, which sets the text and runs two. The bundles are
 * packed afresh for each test, while the component registry and the getBundle hook are shared by
 * the whole process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/json.h"
#include "platform/lua/lua_vm.h"
#include "platform/scene/field_values.h"
#include "platform/text_animation/text_animation.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "rich_text/ui_rich_text_font.h"
#include "widget_fixture.h"

namespace keel::test {
namespace {

using platform::AssetType;
using platform::SceneObject;

const std::string kLine(VeskRichText::kMissingAssetLine);

// Bundles named the way the default formats derive them: ui/emote for the
// still emotes, pic for pictures named by path, prefabs/txtani for presets,
// prefabs/emote for animated emotes.
class RichTextInlineAssets : public RichTextWidgetFixture {
protected:
    // A rectangle whose stored size applies once it is on its object.
    class SizedRect : public platform::RectTransform {
    public:
        // The field setter writes here while the component is being made, and Awake applies it. If
        // no usable size is read, the 100 by 100 stays.
        platform::Vec2 stored{100, 100};

    protected:
        void Awake() override { setSizeDelta(stored); }
    };

    void SetUp() override {
        RichTextWidgetFixture::SetUp();
        // The shared registry outlives a single test, so the type is added only if it is not there
        // yet.
        if (!platform::ComponentRegistry::shared().contains("RectTransform")) {
            // What an animated emote's template needs to build its root rectangle.
            platform::ComponentRegistry::shared().add(
                "RectTransform", [] { return std::unique_ptr<platform::Component>(new SizedRect); },
                {{"sizeDelta", platform::ComponentRegistry::field<SizedRect>(
                                   [](SizedRect& r, const platform::Json& v) {
                                       r.stored = platform::vec2Field(v);
                                   })}});
        }
        // The sizes are chosen so that later results can be told apart: the emote is twice as wide
        // as high, the picture twice as high as wide, and the 44 of i500 is more than the normal
        // line height of 40.
        packAndLoad(
            {{"ui/emote", {{"Assets/ArtRes/UI/Emote/i001.png", AssetType::Sprite, sprite(64, 32)}}},
             {"pic", {{"Assets/ArtRes/Pic/wide.png", AssetType::Sprite, sprite(32, 64)}}},
             {"prefabs/txtani",
              {{"Assets/Prefabs/TxtAni/fire.asset", AssetType::TextAnimationPreset,
                bytesOf(R"({"duration": 0.5, "loop": true})")}}},
             {"prefabs/emote",
              {{"Assets/Prefabs/Emote/i500.prefab", AssetType::Template,
                bytesOf(R"({"name": "spin", "components": [
                    {"type": "RectTransform", "fields": {"sizeDelta": [40, 44]}}]})")},
               {"Assets/Prefabs/Emote/i501.prefab", AssetType::Template,
                bytesOf(R"({"name": "huge", "components": [
                    {"type": "RectTransform", "fields": {"sizeDelta": [1e300, 44]}}]})")}}}});
        // Lets the loading settle and then empties the log, so a test sees only the lines it
        // caused.
        frame();
        log.clear();
    }

    // Sets the text and runs the frame that fills the mesh and the one that respawns.
    void show(const std::string& markup) {
        // Setting the text parses it at once. Tests that only look at the parse call setText
        // directly and run no frames.
        widget.setText(markup);
        frame();
        frame();
    }
};

// A path loses its first 14 characters, the length of "Assets/ArtRes/", and its file name, so
// Assets/ArtRes/UI/Emote/i001.png gives UI/Emote. Under Assets/Prefabs only "Assets/" goes. The
// cut is by count and not by match, which is why a path under Textures is cut as well. Spaces are
// dropped from the bundle name.
TEST_F(RichTextInlineAssets, BundleNamesComeFromThePathByCountedUnits) {
    struct Case {
        const char* path;
        std::optional<std::string> bundle;
    };
    const Case cases[] = {
        {"Assets/ArtRes/UI/Emote/i001.png", "UI/Emote"},
        {"Assets/Prefabs/TxtAni/wave.asset", "Prefabs/TxtAni"},
        {"Assets/ArtRes/UI/shop/gold coin.png", "UI/shop"},
        {"Assets/ArtRes/UI/my icons/gem.png", "UI/myicons"},
        {"Assets/ArtRes/Pic/banner.png", "Pic"},
        {"Textures/UI/a.png", std::nullopt},  // leaves "png": no "/"
        {"a.png", std::nullopt},              // shorter than the first prefix
        {"Assets/Art", std::nullopt},         // shorter than both prefixes
        {"", std::nullopt},
        // Names no bundle can have: they would leave the download root or name its own files.
        {"Assets/ArtRes/UI//../../x.png", std::nullopt},
        {"Assets/ArtRes//x.png", std::nullopt},
        {"Assets/ArtRes/builtin/x.png", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VeskRichText::GetBundleName(c.path), c.bundle) << c.path;
}

TEST_F(RichTextInlineAssets, AStillEmoteIsPlacedAndSpawnedAsAnImage) {
    show("a<emote=001>b");
    // GetBundleName gives UI/Emote, yet the bundle is packed as ui/emote, so finding the picture
    // also shows that the look-up bridges the difference in case.
    ASSERT_EQ(widget.m_AssetDataDict.count("Assets/ArtRes/UI/Emote/i001.png"), 1u);
    const LineData& line = widget.m_Lines.at(0);
    ASSERT_EQ(line.assetDatas.size(), 1u);
    const AssetData& asset = line.assetDatas[0];
    EXPECT_EQ(asset.aType, 10000);
    // After "a" and its gap, 64 wide; its centre x and its bottom on the line's.
    EXPECT_FLOAT_EQ(asset.x, -200 + 13 + 32);
    // The emote is 32 high and fits into the usual 40, so it does not raise the line.
    EXPECT_FLOAT_EQ(line.height, 40);
    // The position is that of the centre: the line's bottom at 60 plus half of the height of 32
    // gives 76.
    EXPECT_FLOAT_EQ(asset.y, 60 + 16);

    const std::vector<SceneObject*> children = assetChildren();
    ASSERT_EQ(children.size(), 1u);
    SceneObject& child = *children[0];
    const platform::Image* image = child.getComponent<platform::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite, asset.obj);
    const platform::RectTransform& rt = *platform::RectTransform::of(child);
    EXPECT_EQ(rt.size(), (platform::Vec2{64, 32}));
    EXPECT_EQ(rt.pivot(), (platform::Vec2{0.5f, 0.5f}));
    // Anchored to the top left corner of the parent, the corner the placement is measured against.
    EXPECT_EQ(rt.anchorMin(), (platform::Vec2{0, 1}));
    EXPECT_EQ(child.transform().localPosition, (platform::Vec3{asset.x, asset.y, 0}));
    EXPECT_TRUE(log.infos().empty());
}

TEST_F(RichTextInlineAssets, EveryMeshFillRespawnsTheChildren) {
    show("<emote=001>");
    const std::vector<SceneObject*> first = assetChildren();
    ASSERT_EQ(first.size(), 1u);
    // A handle and not a pointer, because it can still be asked about an object that has been
    // destroyed, even if the new child takes the same address.
    const platform::Handle<SceneObject> old(first[0]);
    show("<emote=001>");  // the same text again
    EXPECT_FALSE(old.alive());
    EXPECT_EQ(assetChildren().size(), 1u);

    widget.setEnabled(false);
    frame();
    widget.setEnabled(true);
    // Taken before any frame has run, so it still names the child spawned by the earlier fill.
    const platform::Handle<SceneObject> before(assetChildren().at(0));
    frame();  // enabling refills the mesh
    frame();  // and the next frame step respawns
    EXPECT_FALSE(before.alive());
    EXPECT_EQ(assetChildren().size(), 1u);
}

TEST_F(RichTextInlineAssets, AMissingAssetIsLoggedOncePerParseAndShownAsText) {
    show("<emote=002>");
    const std::string line = kLine + "Assets/ArtRes/UI/Emote/i002.png";
    // One line after the parse and two frames: filling the mesh and respawning do not look the
    // asset up again.
    EXPECT_EQ(log.count(line), 1);
    EXPECT_EQ(log.infos(), std::vector<std::string>{line});
    EXPECT_TRUE(widget.m_AssetDataDict.empty());
    EXPECT_EQ(widget.m_Lines.at(0).charDatas.size(), 11u) << "<emote=002> as eleven glyphs";
    EXPECT_TRUE(assetChildren().empty());
    // Equal text is parsed again, and so logged again.
    widget.setText("<emote=002>");
    EXPECT_EQ(log.count(line), 2);
}

TEST_F(RichTextInlineAssets, AShortOrMalformedPathIsAMissingAsset) {
    struct Case {
        std::string markup;
        std::string path;
    };
    const Case cases[] = {
        {"<res=Textures/UI/a.png>", "Textures/UI/a.png"},
        {"<res=a.png>", "a.png"},
        {"<res=Assets/x.png>", "Assets/x.png"},
        {"<icon=/../../x>", "Assets/ArtRes/UI//../../x.png"},  // its bundle would climb out
    };
    for (const Case& c : cases) {
        log.clear();
        widget.setText(c.markup);
        EXPECT_EQ(log.infos(), std::vector<std::string>{kLine + c.path}) << c.markup;
        // A path that yields no bundle is treated like any missing file: an info line, never an
        // error.
        EXPECT_TRUE(log.errors().empty()) << c.markup;
        // The tag is shown letter for letter, one glyph for each character of the markup.
        EXPECT_EQ(widget.m_Lines.at(0).charDatas.size(), c.markup.size()) << c.markup;
    }
}

TEST_F(RichTextInlineAssets, AReferenceHeightChildSetsEveryHeightKeepingTheAspect) {
    // The child is recognised by its name. Only its height of 30 counts; its width of 10 is not
    // used.
    SceneObject& ref = world.createObject("VeskRichTextRefHeightGo", &widgetObject);
    ref.addComponent<platform::RectTransform>().setSizeDelta({10, 30});
    widget.setText("<emote=001><res=Assets/ArtRes/Pic/wide.png>");
    const AssetData& emote = widget.m_AssetDataDict.at("Assets/ArtRes/UI/Emote/i001.png");
    // 64 by 32 scaled to a height of 30 gives 64 * 30 / 32 = 60.
    EXPECT_FLOAT_EQ(emote.width, 60);
    EXPECT_FLOAT_EQ(emote.height, 30);
    const AssetData& wide = widget.m_AssetDataDict.at("Assets/ArtRes/Pic/wide.png");
    // 32 by 64 at the same height gives 32 * 30 / 64 = 15, so a picture is made smaller or larger
    // in proportion.
    EXPECT_FLOAT_EQ(wide.width, 15);
    EXPECT_FLOAT_EQ(wide.height, 30);
}

// A child with the special name but no rectangle has no height to offer. The parse throws and does
// not fall back to the assets' own sizes.
TEST_F(RichTextInlineAssets, ARefHeightChildWithoutRectangleFailsTheParse) {
    world.createObject("VeskRichTextRefHeightGo", &widgetObject);
    EXPECT_THROW(widget.setText("<emote=001>"), std::runtime_error);
}

TEST_F(RichTextInlineAssets, GetBundleRedirectsEveryLookUp) {
    platform::LuaVm vm;
    // Answers UI/Emote whatever path it is given.
    vm.runString("function fixed(path) last = path return 'UI/Emote' end");
    lua_getglobal(vm.state(), "fixed");
    // The hook is static and applies to every widget. It replaces the built-in derivation of the
    // bundle name, not the asset path, which still appears unchanged in the log.
    VeskRichText::getBundle = platform::LuaFunctionRef::fromStack(vm.state(), -1);
    lua_pop(vm.state(), 1);
    // The picture is looked up in ui/emote, which does not hold it.
    widget.setText("<res=Assets/ArtRes/Pic/wide.png>");
    EXPECT_EQ(log.infos(), std::vector<std::string>{kLine + "Assets/ArtRes/Pic/wide.png"});
    EXPECT_TRUE(widget.m_AssetDataDict.empty());
    // Must be cleared before the test ends: the hook would otherwise outlive the local Lua state
    // and redirect the look-ups of later tests. The same markup then finds its picture again.
    VeskRichText::getBundle = {};
    widget.setText("<res=Assets/ArtRes/Pic/wide.png>");
    EXPECT_EQ(widget.m_AssetDataDict.size(), 1u);
}

TEST_F(RichTextInlineAssets, AnAnimatedBlockPlaysItsPresetUnlessTyping) {
    // The parts are the text, the preset, the font size and the colour as RRGGBBAA, so FF0000FF is
    // opaque red.
    show("<ani=Hi&fire&30&FF0000FF>");
    std::vector<SceneObject*> children = assetChildren();
    ASSERT_EQ(children.size(), 1u);
    const platform::Text* label = children[0]->getComponent<platform::Text>();
    ASSERT_NE(label, nullptr) << "the UI layer's own text";
    EXPECT_EQ(label->text(), "Hi");
    EXPECT_EQ(label->fontSize(), 30);
    EXPECT_EQ(label->color(), (platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(label->alignment(), platform::TextAnchor::MiddleCenter);
    EXPECT_EQ(label->verticalOverflow(), platform::VerticalWrapMode::Overflow);
    EXPECT_FALSE(label->supportRichText);
    EXPECT_TRUE(label->raycastTarget);
    const platform::TextAnimation* animation = children[0]->getComponent<platform::TextAnimation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->isPlaying());
    EXPECT_EQ(animation->preset()->name(), "fire");
    EXPECT_EQ(animation->duration(), 0.5);
    // Size from its text at size 30 in normal style: two advances of 15, y -6..24.
    EXPECT_EQ(platform::RectTransform::of(*children[0])->size(), (platform::Vec2{30, 30}));

    // Stands for text that is being typed out. The block still gets its child and label, but no
    // animation component.
    widget.SetAnimation(true);
    show("<ani=Hi&fire&30&FF0000FF>");
    children = assetChildren();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->getComponent<platform::TextAnimation>(), nullptr) << "shown still";
}

TEST_F(RichTextInlineAssets, AnAnimatedBlockIsShownInTheWidgetsUiFace) {
    platform::Font face("face");
    UiRichTextFont uiFace(face);
    struct Case {
        RichTextFont* widgetFont;
        const platform::Font* textFont;
    };
    // The second row is also the one that leaves the widget with the fixture's font, and not with
    // uiFace, which ends with this test while the widget lives on.
    const Case cases[] = {
        {&uiFace, &face},
        {&font, platform::Font::builtin("Arial.ttf")},  // no UI face: the UI's own
    };
    for (const Case& c : cases) {
        widget.setFont(c.widgetFont);
        show("<ani=Hi&fire&30&FF0000FF>");
        const std::vector<SceneObject*> children = assetChildren();
        ASSERT_EQ(children.size(), 1u);
        const platform::Text* label = children[0]->getComponent<platform::Text>();
        ASSERT_NE(label, nullptr);
        // Compared by address: the label must use the very face that the widget's font wraps.
        EXPECT_EQ(label->font(), c.textFont);
    }
}

TEST_F(RichTextInlineAssets, AnAnimatedBlockWithoutPresetOrColourIsPlacedStill) {
    // A known colour for the second block to fall back on.
    widget.setTextColor({1, 1, 1, 1});
    // The first block names a preset that is not in the bundle; the second has a good preset but a
    // colour of two digits.
    show("<ani=Hi&nothere><ani=Yo&fire&20&12>");
    const std::vector<AssetData>& assets = widget.m_Lines.at(0).assetDatas;
    ASSERT_EQ(assets.size(), 2u);
    // Without a preset the handle is empty, yet the block still gets its place in the line and a
    // child. The bad colour of the second block does not cost it its animation.
    EXPECT_FALSE(assets[0].obj.alive());
    EXPECT_EQ(assets[1].color, (platform::Color{1, 1, 1, 1})) << "a malformed colour part";
    const std::vector<SceneObject*> children = assetChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->getComponent<platform::TextAnimation>(), nullptr);
    EXPECT_NE(children[1]->getComponent<platform::TextAnimation>(), nullptr);
}

TEST_F(RichTextInlineAssets, AnAnimatedEmoteIsACopyOfItsTemplate) {
    show("<emote=500>");
    const AssetData& entry = widget.m_AssetDataDict.at("Assets/Prefabs/Emote/i500.prefab");
    // The size is read from the template's root rectangle, since a template has no picture to
    // measure.
    EXPECT_EQ(entry.width, 40);
    EXPECT_EQ(entry.height, 44);
    const std::vector<SceneObject*> children = assetChildren();
    ASSERT_EQ(children.size(), 1u);
    // The child carries the name of the template's root, not that of the file i500.
    EXPECT_EQ(children[0]->name(), "spin");
    // Higher than the usual 40, so this emote does raise its line.
    EXPECT_EQ(widget.m_Lines.at(0).height, 44);
}

// The width 1e300 does not fit a float. The pair is taken or refused as a whole, so the valid
// height of 44 is lost with it and both sides keep the 100 of a new rectangle.
TEST_F(RichTextInlineAssets, AnEmoteSizeBeyondAFloatIsTheNewRectangleSize) {
    show("<emote=501>");
    const AssetData& entry = widget.m_AssetDataDict.at("Assets/Prefabs/Emote/i501.prefab");
    EXPECT_EQ(entry.width, 100);
    EXPECT_EQ(entry.height, 100);
}

TEST_F(RichTextInlineAssets, AutoSizeFollowsTheOverflowingAxes) {
    // Automatic sizing changes only an axis whose overflow mode is Overflow, which the test
    // switches on one at a time.
    widget.m_IsAutoAdaptiveWidthHeight = true;
    widget.setHorizontalOverflow(VeskRichTextLayout::HorizontalOverflow::Overflow);
    show("abc<r>de");
    platform::RectTransform& rt = *platform::RectTransform::of(widgetObject);
    EXPECT_EQ(rt.size().x, widget.preferredWidth());
    // The wider line decides: three advances of 10 and two gaps of 3 make 36, while "de" needs
    // only 23.
    EXPECT_EQ(rt.size().x, 36) << "a, b, c and the two gaps between";
    EXPECT_EQ(rt.size().y, 200) << "the height stays while truncating";

    widget.setVerticalOverflow(VeskRichTextLayout::VerticalOverflow::Overflow);
    frame();
    frame();
    // Two lines of 40 each.
    EXPECT_EQ(rt.size().y, 80);
}

TEST_F(RichTextInlineAssets, DestroyingTheWidgetTakesItsChildrenAndDropsTheFunction) {
    show("<emote=001>");
    const platform::Handle<SceneObject> child(assetChildren().at(0));
    // The signal belongs to the whole process, so only the difference in the count says anything
    // about this widget.
    const std::size_t listeners = platform::Font::textureRebuilt().listenerCount();
    // Only the component is destroyed, not its object, so the spawned child has to be removed by
    // the widget itself.
    world.destroy(widget);
    frame();
    EXPECT_FALSE(child.alive());
    // A listener left behind would be called for a widget that no longer exists at the next
    // rebuild of a font texture.
    EXPECT_EQ(platform::Font::textureRebuilt().listenerCount(), listeners - 1);
}

}  // namespace
}  // namespace keel::test
