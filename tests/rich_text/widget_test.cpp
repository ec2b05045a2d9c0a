/*
 * Tests the rich text widget from its setters to its finished mesh, along with the fixed-metric
 * font the expected numbers rest on and the loading of widgets from scene documents. Setters lay
 * the text out at once, so line counts can be read without a frame, while the mesh is filled in
 * the next frame; tests that read vertices therefore call frame() first. A font rebuild takes a
 * third path: it sets a flag that the next frame of an enabled widget turns into a new layout. The
 * scene tests check which field values are clamped, which are refused, and what is logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/json.h"
#include "platform/scene/scene_builder.h"
#include "platform/ui/mesh_builder.h"
#include "rich_text/ui_rich_text_font.h"
#include "widget_fixture.h"

namespace keel::test {
namespace {

using platform::Color32;
using platform::UIVertex;
using platform::Vec3;

class RichTextWidget : public RichTextWidgetFixture {
protected:
    // The base SetUp has to come first, as it gives the widget its font; a widget without one
    // takes the built-in font in its first frame.
    void SetUp() override {
        RichTextWidgetFixture::SetUp();
        frame();  // first frame: parse, layout, mesh
    }
    const platform::MeshBuilder& mesh() const { return widget.mesh(); }
};

TEST_F(RichTextWidget, OutlineCopiesComeBeforeEachGlyphInTheirOffsetOrder) {
    widget.setIsNeedOutLine(true);
    widget.setText("ab");
    frame();
    // One line: a, b and the appended newline, which has no quad.
    ASSERT_EQ(mesh().currentVertCount(), 40);
    // Two glyphs of five quads each make ten quads: 10 x 4 = 40 corners and 10 x 6 = 60 indices.
    ASSERT_EQ(mesh().currentIndexCount(), 60);
    // Clockwise from the upper right, as y grows upwards. The copies come before the glyph so that
    // the glyph is drawn over them.
    const Vec3 offsets[4] = {{1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}};
    const std::vector<CharData>& quads = widget.m_Lines.at(0).charDatas;
    ASSERT_EQ(quads.size(), 2u);
    for (int glyph = 0; glyph < 2; ++glyph) {
        for (int copy = 0; copy < 5; ++copy) {
            // Glyph 1, copy 4 is quad 9, with vertices 36 to 39; copy 4 is the glyph itself.
            const int quad = glyph * 5 + copy;
            for (int k = 0; k < 4; ++k) {
                const UIVertex& v = mesh().vertex(4 * quad + k);
                // The line keeps one unshifted quad per glyph; the outline copies exist in the
                // mesh alone.
                const UIVertex& own = quads[static_cast<std::size_t>(glyph)].vertices[k];
                SCOPED_TRACE(::testing::Message() << "quad " << quad << " corner " << k);
                if (copy < 4) {
                    EXPECT_EQ(v.position, own.position + offsets[copy]);
                    EXPECT_EQ(v.color, (Color32{0, 0, 0, 255}));
                } else {
                    EXPECT_EQ(v.position, own.position);
                    EXPECT_EQ(v.color, own.color);
                }
                EXPECT_EQ(v.uv0, own.uv0);
            }
            const std::vector<int>& ix = mesh().indices();
            // Two triangles share the diagonal from corner 0 to corner 2: quad 1 gives 4, 5, 6 and
            // 4, 6, 7.
            const std::vector<int> expected = {4 * quad, 4 * quad + 1, 4 * quad + 2,
                                               4 * quad, 4 * quad + 2, 4 * quad + 3};
            EXPECT_EQ(std::vector<int>(ix.begin() + 6 * quad, ix.begin() + 6 * quad + 6), expected);
        }
    }
    // The glyph "a" itself: top-left corner at the line's left edge, on its baseline.
    EXPECT_EQ(mesh().vertex(16).position, (Vec3{-200, 80, 0}));
    // Quad 4 follows the four copies of "a", so its corners are vertices 16 to 19. Corner 2 lies
    // opposite corner 0, 10 to the right and 20 down, the size of a letter in the test font.
    EXPECT_EQ(mesh().vertex(18).position, (Vec3{-190, 60, 0}));
}

TEST_F(RichTextWidget, WiresAreDrawnWithoutOutlineInTheirOwnColour) {
    widget.setIsNeedOutLine(true);
    widget.setText("<u>a</u><d>b</d>");
    frame();
    // a (4 outline copies + itself), its underline, b (5), its strike-through.
    ASSERT_EQ(mesh().currentVertCount(), 4 * 12);
    // The wires are stored among the glyphs, each behind the letter it belongs to: a, underline,
    // b, strike-through.
    const std::vector<CharData>& quads = widget.m_Lines.at(0).charDatas;
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[1].cType, CharData::CharType::UnderWire);
    EXPECT_EQ(quads[3].cType, CharData::CharType::DeleteWire);
    for (int k = 0; k < 4; ++k) {
        // In quads the mesh holds 5 for a, 1 wire, 5 for b and 1 wire, so the wires are quads 5
        // and 11.
        EXPECT_EQ(mesh().vertex(4 * 5 + k), quads[1].vertices[k]);
        EXPECT_EQ(mesh().vertex(4 * 11 + k), quads[3].vertices[k]);
        EXPECT_EQ(mesh().vertex(4 * 5 + k).color, (Color32{255, 255, 255, 255}));
    }
    // The underline runs along the line's bottom from a's start to its end.
    EXPECT_EQ(quads[1].vertices[3].position, (Vec3{-200, 60, 0}));
    // The widget's top is at 100 and the line is 40 high, which puts its bottom at 60. The
    // letter's advance of 10 takes the wire from -200 to -190.
    EXPECT_EQ(quads[1].vertices[1].position.x, -190);

    widget.setIsNeedOutLine(false);
    frame();
    // Without outlines each stored quad is drawn once: 4 x 4 = 16 vertices, the last index being
    // 15.
    EXPECT_EQ(mesh().currentVertCount(), 16);
    EXPECT_EQ(mesh().indices().back(), 15);
}

TEST_F(RichTextWidget, SettersClampAndStore) {
    struct Case {
        std::int32_t fontSize;
        std::int32_t expected;
    };
    for (const Case c : {Case{0, 1}, Case{-7, 1}, Case{1, 1}, Case{33, 33}}) {
        widget.setFontSize(c.fontSize);
        EXPECT_EQ(widget.fontSize(), c.expected);
    }
    widget.setMaxChars(-3);
    EXPECT_EQ(widget.maxChars(), 0);
    widget.setTextColor({2.0f, -1.0f, 0.5f, 1.0f});
    // Channels are clamped to 0..1 and then truncated: 0.5 x 255 = 127.5 is stored as 127. Reading
    // the colour back therefore gives 127/255 and not 0.5.
    EXPECT_EQ(widget.m_TColor, (Color32{255, 0, 127, 255}));
    EXPECT_FLOAT_EQ(widget.textColor().b, 127.0f / 255.0f);
    widget.setAlignment(9);
    // 9 lies just past the highest alignment, 8, and leaves the field at 0.
    EXPECT_EQ(widget.m_Alignment, 0);
    widget.setAlignment(8);
    EXPECT_EQ(widget.m_Alignment, 8);
}

TEST_F(RichTextWidget, MaxCharsCutsTheMarkupNotTheText) {
    widget.setText("<b>bold</b>");
    widget.setMaxChars(2);
    EXPECT_EQ(widget.text(), "<b>bold</b>");
    // The cut is made before tags are parsed. Two characters leave "<b", which is no complete tag
    // and stays as plain text; the newline is added after the cut and does not count towards the
    // limit. The mask has one entry for each parsed character, the newline included.
    EXPECT_EQ(widget.m_ParsedText, u"<b\n");
    EXPECT_EQ(widget.m_StrMask, (std::vector<std::int32_t>{0, 0, 0}));
    // Zero means no characters at all, not "no limit".
    widget.setMaxChars(0);
    EXPECT_EQ(widget.m_ParsedText, u"\n");
}

TEST_F(RichTextWidget, EveryWriteLaysOutAgainAndOutlineColourWaitsForTheOutline) {
    widget.setText("abc");
    frame();
    EXPECT_FALSE(widget.verticesDirty());
    widget.setOutLineColor({9, 9, 9, 255});
    EXPECT_FALSE(widget.verticesDirty()) << "no layout while the outline is off";
    widget.setText("abc");
    EXPECT_TRUE(widget.verticesDirty()) << "the same text is laid out again";
    frame();
    widget.setIsNeedOutLine(true);
    frame();
    // Vertex 0 belongs to the first outline copy. It shows that the colour set while the outline
    // was off was stored, although it caused no layout then.
    EXPECT_EQ(mesh().vertex(0).color, (Color32{9, 9, 9, 255}));
    widget.setOutLineColor({1, 2, 3, 255});
    EXPECT_TRUE(widget.verticesDirty());
}

TEST_F(RichTextWidget, ARectangleSizeChangeLaysOutAgain) {
    widget.setText("aaaaaaaaaa");  // 10 letters and the newline: 133 wide with the gaps
    ASSERT_EQ(widget.GetLines(), 1);
    platform::RectTransform::of(widgetObject)->setSizeDelta({60, 200});
    // 60 wide: four letters (49) then the fifth's right edge would pass 60.
    EXPECT_EQ(widget.GetLines(), 3);
    EXPECT_TRUE(widget.verticesDirty());
}

TEST_F(RichTextWidget, AFontRebuildLaysOutInTheNextFrameOnlyForItsOwnFont) {
    widget.setText("ab");
    frame();
    frame();
    // Taken once the widget has settled, so that the rebuild below must account for exactly one
    // more fill.
    const std::uint64_t fills = widget.rebuildCount();
    FixedRichTextFont other("other");
    other.RebuildTexture();
    EXPECT_FALSE(widget.m_IsFontTextureDirty);
    font.RebuildTexture();
    EXPECT_TRUE(widget.m_IsFontTextureDirty);
    EXPECT_FALSE(widget.verticesDirty()) << "the notification only sets the flag";
    frame();
    // The frame both clears the flag and refills the mesh, once.
    EXPECT_FALSE(widget.m_IsFontTextureDirty);
    EXPECT_EQ(widget.rebuildCount(), fills + 1);

    // While disabled the flag waits for the first frame after enabling.
    widget.setEnabled(false);
    // The widget still hears of the rebuild while disabled; it is the handling in the frame that
    // stops.
    font.RebuildTexture();
    frame();
    EXPECT_TRUE(widget.m_IsFontTextureDirty);
    widget.setEnabled(true);
    frame();
    EXPECT_FALSE(widget.m_IsFontTextureDirty);
}

TEST_F(RichTextWidget, AUiFontsTextureRebuildLaysOutAgainOnlyForItsOwnFace) {
    platform::Font uiFont("face");
    UiRichTextFont face(uiFont);
    widget.setFont(&face);
    widget.setText("ab");
    frame();
    frame();
    platform::Font other("other");
    other.clearTexture();
    EXPECT_FALSE(widget.m_IsFontTextureDirty);
    // The widget knows only the face, yet a rebuild of the UI font behind it has to reach the
    // widget's flag.
    uiFont.clearTexture();
    EXPECT_TRUE(widget.m_IsFontTextureDirty);
    // The face is local and goes away before the fixture's widget, so the widget must be given a
    // font that outlives it.
    widget.setFont(&font);
}

TEST_F(RichTextWidget, AFullAtlasRebuildsAndAnnouncesItself) {
    FixedRichTextFont small("small", 4);
    widget.setFont(&small);
    widget.setText("abcdefgh");
    // No frame has run, so the rebuild happened inside the setters, while the widget was asking
    // for its glyphs. The flag stays set for the next frame, since glyphs placed earlier may have
    // moved in the texture.
    EXPECT_GE(small.rebuildCount(), 1u);
    EXPECT_TRUE(widget.m_IsFontTextureDirty);
    widget.setFont(&font);
}

// Built without the fixture, which would already have given the widget a font.
TEST(RichTextWidgetStart, TakesTheBuiltInFontAtItsFirstFrameAndLaysOut) {
    platform::World world;
    platform::SceneObject& object = world.createObject("rich");
    VeskRichText& widget = object.addComponent<VeskRichText>();
    widget.setText("hello");
    EXPECT_EQ(widget.GetLines(), 0) << "no font before the first frame";
    EXPECT_EQ(widget.font(), nullptr);
    // The text set earlier is kept and laid out as soon as the first frame supplies the font.
    world.step(0.25);
    EXPECT_EQ(widget.font(), UiRichTextFont::builtin("Arial.ttf"));
    EXPECT_EQ(widget.GetLines(), 2) << "100 wide at size 50: hell, then o";
    EXPECT_EQ(widget.mainTexture(), widget.font()->mainTexture());
    EXPECT_TRUE(widget.mainTexture().alive());
    EXPECT_GT(widget.mesh().currentVertCount(), 0);
    EXPECT_EQ(UiRichTextFont::builtin("Comic.ttf"), nullptr);
}

TEST_F(RichTextWidget, PreferredSizeAndLayoutAnswers) {
    widget.setText("ab");
    // a, b, the appended newline and three gaps; one line.
    EXPECT_FLOAT_EQ(widget.preferredWidth(), 29);
    EXPECT_FLOAT_EQ(widget.preferredHeight(), 40);
    EXPECT_EQ(widget.minWidth(), 0);
    EXPECT_EQ(widget.flexibleHeight(), -1);
    EXPECT_EQ(widget.layoutPriority(), 0);
}

TEST(FixedRichTextFont, MetricsAreExactIntegersPerSizeAndStyle) {
    FixedRichTextFont f("f");
    struct Case {
        char16_t c;
        int size;
        platform::FontStyle style;
        int advance, minX, maxX, minY, maxY;
    };
    // Bold widens both the advance and the box, 10 to 12 at size 20, while italic moves just the
    // right edge and keeps the advance. A space advances without a box, and a negative size gives
    // zeros throughout.
    const Case cases[] = {
        {u'a', 20, platform::FontStyle::Normal, 10, 0, 10, -4, 16},
        {u'a', 20, platform::FontStyle::Bold, 12, 0, 12, -4, 16},
        {u'a', 20, platform::FontStyle::Italic, 10, 0, 12, -4, 16},
        {u'a', 20, platform::FontStyle::BoldAndItalic, 12, 0, 14, -4, 16},
        {u' ', 20, platform::FontStyle::Normal, 5, 0, 0, 0, 0},
        {u'\n', 20, platform::FontStyle::Normal, 0, 0, 0, 0, 0},
        {u'_', 50, platform::FontStyle::Normal, 25, 0, 25, -10, -5},
        {u'\u4e2d', 20, platform::FontStyle::Normal, 20, 0, 20, -4, 16},
        {u'a', -3, platform::FontStyle::Normal, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const platform::CharacterInfo g = f.GetCharacterInfo(c.c, c.size, c.style);
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(g.advance, c.advance);
        EXPECT_EQ(g.minX, c.minX);
        EXPECT_EQ(g.maxX, c.maxX);
        EXPECT_EQ(g.minY, c.minY);
        EXPECT_EQ(g.maxY, c.maxY);
    }
    EXPECT_EQ(f.GetCharacterInfo(u'a', 20, platform::FontStyle::Normal).uvTopRight,
              (platform::Vec2{0, 0}))
        << "not requested: no texture corners";
    f.RequestCharactersInTexture(u"ab", 20, platform::FontStyle::Normal);
    const platform::CharacterInfo b = f.GetCharacterInfo(u'b', 20, platform::FontStyle::Normal);
    // "b" is the second glyph requested and takes the second cell of a row of 64, from 1/64 to
    // 2/64, with v running down from 1. Fractions of 64 are exact in a float, so plain equality
    // works.
    EXPECT_EQ(b.uvTopLeft, (platform::Vec2{1.0f / 64, 1}));
    EXPECT_EQ(b.uvBottomRight, (platform::Vec2{2.0f / 64, 1 - 1.0f / 64}));
}

// ---- scene documents ----

TEST(RichTextScene, ADocumentSetsTheStoredFieldsAndSkipsHostileOnes) {
    // The registry is shared by the whole process. Each scene test adds the type itself and so can
    // run alone.
    platform::ComponentRegistry::shared().add<VeskRichText>("VeskRichText",
                                                            VeskRichText::sceneFields());
    platform::CapturingLogSink log;
    platform::World world;
    // The first object holds acceptable values plus two counts below their range; each of the
    // seven fields of the second is wrong in type, range or name.
    const platform::Json scene = platform::Json::parse(R"({"name": "s", "objects": [
        {"name": "rich", "components": [{"type": "VeskRichText", "fields": {
            "m_Text": "<b>hi</b>", "m_FontSize": 0, "m_LineHeght": 12.5, "m_MaxChars": -4,
            "m_TColor": [255, 0, 0, 255], "m_OutLineColor": [1, 2, 3, 4], "m_IsNeedOutLine": true,
            "m_Alignment": 4, "m_HorizontalOverflow": 1, "m_VerticalOverflow": 1,
            "m_EnableRichText": false, "m_Font": "Arial.ttf", "m_OffCharX": 1,
            "m_IsCustomWidthToNewLine": true, "m_CustomWidthToNewLine": 70,
            "m_IsAutoAdaptiveWidthHeight": true, "m_LineSpacing": 2}}]},
        {"name": "bad", "components": [{"type": "VeskRichText", "fields": {
            "m_Alignment": 9, "m_FontSize": "big", "m_Font": "Comic.ttf", "m_TColor": [300, 0, 0, 0],
            "m_HorizontalOverflow": -1, "m_LineHeght": true, "m_Text": 5}}]}]})");
    const std::vector<platform::SceneObject*> roots =
        platform::SceneBuilder(world).buildScene(scene);
    ASSERT_EQ(roots.size(), 2u);
    const VeskRichText& w = *roots[0]->getComponent<VeskRichText>();
    EXPECT_EQ(w.text(), "<b>hi</b>");
    // Counts are clamped rather than refused: size 0 becomes 1, and -4 characters become 0.
    EXPECT_EQ(w.fontSize(), 1);
    EXPECT_EQ(w.m_LineHeght, 12.5f);
    EXPECT_EQ(w.maxChars(), 0);
    EXPECT_EQ(w.m_TColor, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(w.m_OutLineColor, (Color32{1, 2, 3, 4}));
    EXPECT_TRUE(w.m_IsNeedOutLine);
    EXPECT_EQ(w.m_Alignment, 4);
    EXPECT_EQ(w.m_HorizontalOverflow, VeskRichTextLayout::HorizontalOverflow::Overflow);
    EXPECT_EQ(w.m_VerticalOverflow, VeskRichTextLayout::VerticalOverflow::Overflow);
    EXPECT_FALSE(w.enableRichText());
    EXPECT_EQ(w.font(), UiRichTextFont::builtin("Arial.ttf"));
    EXPECT_EQ(w.m_OffCharX, 1.0f);
    EXPECT_TRUE(w.m_IsCustomWidthToNewLine);
    EXPECT_EQ(w.m_CustomWidthToNewLine, 70.0f);
    EXPECT_TRUE(w.m_IsAutoAdaptiveWidthHeight);
    EXPECT_EQ(w.m_LineSpacing, 2.0f);

    const VeskRichText& bad = *roots[1]->getComponent<VeskRichText>();
    // From here on the expected values are the widget's defaults, as a refused field leaves the
    // old value in place.
    EXPECT_EQ(bad.m_Alignment, 0);
    EXPECT_EQ(bad.fontSize(), 50);
    EXPECT_EQ(bad.font(), nullptr);
    EXPECT_EQ(bad.m_TColor, (Color32{255, 255, 255, 255}));
    EXPECT_EQ(bad.m_HorizontalOverflow, VeskRichTextLayout::HorizontalOverflow::Wrap);
    EXPECT_EQ(bad.m_LineHeght, 40.0f);
    EXPECT_EQ(bad.text(), "");
    // One line for each field of the second object. The clamped counts of the first are accepted
    // silently.
    EXPECT_EQ(log.errors().size(), 7u);

    world.step(0.25);
    // Building the scene stores the fields without laying out. The limit of 0 characters leaves
    // just the appended newline, which makes the one line.
    EXPECT_EQ(w.GetLines(), 1) << "parsed and laid out at the first frame";
}

// Values at and beyond the edges of what each field takes: counts are brought
// within their range, whatever the integer's size; the rest is refused with
// the reader's reason and the field keeps its value.
TEST(RichTextScene, HostileNumbersAreClampedOrRefusedByField) {
    platform::ComponentRegistry::shared().add<VeskRichText>("VeskRichText",
                                                            VeskRichText::sceneFields());
    const struct {
        const char* fields;
        const char* error;  // the one error line, or "" for none
        // A plain function pointer is enough, because the lambdas below capture nothing.
        bool (*holds)(const VeskRichText&);
    } cases[] = {
        {R"({"m_FontSize": 18446744073709551615})", "",
         [](const VeskRichText& w) { return w.fontSize() == 2147483647; }},
        {R"({"m_FontSize": -9223372036854775808})", "",
         [](const VeskRichText& w) { return w.fontSize() == 1; }},
        {R"({"m_MaxChars": -9999999999})", "",
         [](const VeskRichText& w) { return w.maxChars() == 0; }},
        {R"({"m_LineHeght": 1e300})",
         "field 'm_LineHeght' of 'VeskRichText' not set: the number is beyond a float",
         [](const VeskRichText& w) { return w.m_LineHeght == 40.0f; }},
        {R"({"m_Alignment": 9})",
         "field 'm_Alignment' of 'VeskRichText' not set: the integer is out of range 0..8",
         [](const VeskRichText& w) { return w.m_Alignment == 0; }},
        {R"({"m_VerticalOverflow": 4294967296})",
         "field 'm_VerticalOverflow' of 'VeskRichText' not set: the integer is out of range 0..1",
         [](const VeskRichText& w) {
             // 4294967296 is 2^32 and would become 0, a valid value, if it were cut to 32 bits.
             // The error line is what tells a refusal from such a wrap.
             return w.m_VerticalOverflow == VeskRichTextLayout::VerticalOverflow::Truncate;
         }},
        {R"({"m_TColor": [1, 2, 3]})",
         "field 'm_TColor' of 'VeskRichText' not set: a list of four integers 0..255 is needed",
         [](const VeskRichText& w) {
             // A list that is too short is refused as a whole; its first three channels are not
             // written.
             return w.m_TColor == Color32{255, 255, 255, 255};
         }},
        {R"({"m_TColor": [1, 2, 3, 18446744073709551615]})",
         "field 'm_TColor' of 'VeskRichText' not set: a colour channel is an integer from 0 to 255",
         [](const VeskRichText& w) {
             // Narrowed to one byte this number would be 255, a legal channel, so the range has to
             // be checked on the full integer.
             return w.m_TColor == Color32{255, 255, 255, 255};
         }},
        {R"({"m_Font": 5})", "field 'm_Font' of 'VeskRichText' not set: a text is needed",
         [](const VeskRichText& w) { return w.font() == nullptr; }},
        {R"({"m_EnableRichText": 1})",
         "field 'm_EnableRichText' of 'VeskRichText' not set: true or false is needed",
         [](const VeskRichText& w) { return w.enableRichText(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // A new sink for each case, set up before the component is made, so that it holds the
        // errors of this case alone.
        platform::CapturingLogSink log;
        // The registry makes the component without a world or an object, so the fields are tested
        // before any frame could change them.
        const auto component = platform::ComponentRegistry::shared().make(
            "VeskRichText", platform::Json::parse(c.fields));
        ASSERT_NE(component, nullptr);
        EXPECT_TRUE(c.holds(static_cast<const VeskRichText&>(*component)));
        // An empty error text stands for a clamped value, which must log nothing; otherwise the
        // log must hold exactly this one line.
        if (*c.error)
            EXPECT_EQ(log.errors(), std::vector<std::string>{c.error});
        else
            EXPECT_TRUE(log.errors().empty());
    }
}

}  // namespace
}  // namespace keel::test
