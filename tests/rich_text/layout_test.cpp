/*
 * Lays out short markup strings with a font of fixed metrics and compares the lines, quads, wires,
 * links and assets with numbers worked out by hand. The fixture's lay() converts UTF-8 to UTF-16,
 * parses it with rich text on, hands the text, mask and parameters to the layout and runs
 * UpdateLines; the tests then read the layout's results directly. Wrap width, alignment and
 * overflow must be set before lay(), and they stay in force for later calls in the same test.
 * Positions come out as small whole numbers, so exact float comparison works.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/utf16.h"
#include "platform/ui/font.h"
#include "rich_text/ui_rich_text_font.h"
#include "rich_text/vesk_rich_text_layout.h"

namespace keel {
namespace {

using platform::Color32;
using CharType = CharData::CharType;

// Every glyph of size s: advance s/2 (one more in bold styles), x from 0 to the
// advance, y from -s/5 to 4s/5; the block glyph's texture spans (0,0)-(1,1).
class FixedFont : public RichTextFont {
public:
    void RequestCharactersInTexture(std::u16string_view text, int, platform::FontStyle) override {
        // Adds up over the object's whole life, so zero shows that the layout asked this font for
        // nothing.
        requested += text.size();
    }
    platform::CharacterInfo GetCharacterInfo(char16_t, int size,
                                             platform::FontStyle style) const override {
        platform::CharacterInfo g;
        // Of the styles, bold alone changes the metrics: at size 20 a bold glyph advances 11
        // instead of 10, while italic measures the same as normal.
        const bool bold =
            style == platform::FontStyle::Bold || style == platform::FontStyle::BoldAndItalic;
        g.advance = size / 2 + (bold ? 1 : 0);
        g.minX = 0;
        g.maxX = g.advance;
        // Integer division: size 20 gives -4 and 16, size 100 gives -20 and 80, so the extent
        // equals the size. A size that 5 does not divide breaks that equality, since both bounds
        // round towards zero.
        g.minY = -size / 5;
        g.maxY = size * 4 / 5;
        g.uvTopLeft = {0, 1};
        g.uvTopRight = {1, 1};
        g.uvBottomRight = {1, 0};
        g.uvBottomLeft = {0, 0};
        return g;
    }
    std::size_t requested = 0;
};

// Font size 20: advance 10, glyphs from y -4 to 16 (extent 20); the extra
// advance is 3 and lines are at least 40 high.
class RichTextLayoutTest : public ::testing::Test {
protected:
    RichTextLayoutTest() {
        layout.m_Font = &font;
        layout.m_FontSize = 20;
        // The left edge is at x -500 and the top at y 250; the expected x positions below count
        // from that left edge.
        layout.setRect({-500, -250, 1000, 500}, {0.5f, 0.5f});
    }

    void lay(const std::string& markup) {
        RichTextParse parse = VeskRichTextParser::Parse(platform::toUtf16(markup), true);
        // Mask entries and parameters refer to the text by index, so all three must come from the
        // same parse and be replaced together before UpdateLines reads them.
        layout.m_ParsedText = std::move(parse.parsedText);
        layout.m_StrMask = std::move(parse.mask);
        layout.m_ParamDict = std::move(parse.params);
        layout.UpdateLines();
    }
    std::vector<float> widths() const {
        std::vector<float> out;
        for (const LineData& line : layout.m_Lines)
            out.push_back(line.width);
        return out;
    }
    // The reference points into the current lines, so fetch it again after each lay(). For a line
    // that does not exist, at() throws and the test fails instead of reading out of range.
    const std::vector<CharData>& quads(std::size_t line = 0) const {
        return layout.m_Lines.at(line).charDatas;
    }
    std::vector<CharData> quadsOf(CharType type, std::size_t line = 0) const {
        std::vector<CharData> out;
        for (const CharData& q : quads(line))
            if (q.cType == type)
                out.push_back(q);
        return out;
    }

    // Declared before layout, which keeps a pointer to it: members are destroyed in reverse order,
    // so the font outlives the layout.
    FixedFont font;
    VeskRichTextLayout layout;
};

TEST_F(RichTextLayoutTest, LineWidthsCountEveryAdvanceAndTheGapsBetween) {
    // The parser appends a newline, so the text laid out is "ab\ncd\n". The newline inside the
    // text adds neither its advance nor a gap to its line (23), while the final one counts in full
    // (39). The preferred width is that of the widest line.
    lay("ab\ncd");
    // First line: a, b and one gap; last line: c, d, the newline and three gaps.
    EXPECT_EQ(widths(), (std::vector<float>{10 + 10 + 3, 10 + 10 + 10 + 3 * 3}));
    EXPECT_EQ(layout.m_PreferredWidth, 39);
    EXPECT_EQ(layout.m_PreferredHeight, 40 + 40);
    EXPECT_EQ(quads(0).size(), 2u);  // the newline makes no quad
}

TEST_F(RichTextLayoutTest, EmptyTextGivesNoLineAndTheNegativeSpacingIsClamped) {
    layout.m_LineSpacing = 5;
    // Clears the text directly because lay("") would still leave the parser's final newline. With
    // no lines, the spacing of 5 must not pull the preferred height below 0.
    layout.m_ParsedText.clear();
    layout.UpdateLines();
    EXPECT_TRUE(layout.m_Lines.empty());
    EXPECT_EQ(layout.m_PreferredWidth, 0);
    EXPECT_EQ(layout.m_PreferredHeight, 0);
}

TEST_F(RichTextLayoutTest, WrapsWhenTheRightEdgeReachesTheWrapWidth) {
    layout.m_IsCustomWidthToNewLine = true;
    layout.m_CustomWidthToNewLine = 36;  // a, gap, b, gap, c ends at 36
    // c would span 26 to 36, and reaching the limit exactly is enough to wrap it. The last line is
    // 39 wide, beyond the limit, because the final newline counts in the width but does not wrap.
    lay("abcd");
    EXPECT_EQ(widths(), (std::vector<float>{23, 10 + 10 + 10 + 3 * 3}));
    EXPECT_EQ(layout.m_Lines[1].charDatas.front().vertices[0].position.x, -500);

    layout.m_CustomWidthToNewLine = 5;  // narrower than the first glyph
    // Even the first glyph wraps, since its right edge 10 is past 5. That leaves an empty line of
    // width 0, and the glyph is then placed on the second line although it still does not fit.
    lay("a");
    EXPECT_EQ(widths(), (std::vector<float>{0, 10 + 10 + 2 * 3}));  // a and the final newline
    EXPECT_TRUE(layout.m_Lines[0].charDatas.empty());
    EXPECT_EQ(layout.m_Lines[1].charDatas.size(), 1u);
}

TEST_F(RichTextLayoutTest, TruncationDropsTheLineButCountsItsHeight) {
    // The rectangle is 30 high and a line needs at least 40, so the default vertical overflow
    // keeps no line. The preferred height still reports the 40 the text would need.
    layout.setRect({-50, -15, 100, 30}, {0.5f, 0.5f});
    lay("ab");
    EXPECT_TRUE(layout.m_Lines.empty());
    EXPECT_EQ(layout.m_PreferredHeight, 40);
    layout.m_VerticalOverflow = VeskRichTextLayout::VerticalOverflow::Overflow;
    lay("ab");
    EXPECT_EQ(layout.m_Lines.size(), 1u);
}

TEST_F(RichTextLayoutTest, LinesAreAtLeastTheLineHeightAndGrowWithTallGlyphs) {
    // The taller glyph sets the height of the shared line. In the second text the glyph's extent
    // of 20 is raised to the minimum of 40.
    lay("a<size=100>b</size>");
    ASSERT_EQ(layout.m_Lines.size(), 1u);
    EXPECT_EQ(layout.m_Lines[0].height, 100);  // from -20 to 80
    lay("a");
    EXPECT_EQ(layout.m_Lines[0].height, 40);
}

TEST_F(RichTextLayoutTest, ColourTagsColourTheCorners) {
    // Eight hex digits give one colour for all four corners, with alpha last (80 is 128). Sixteen
    // digits give two: the first colours the upper corners 0 and 1, the second the lower corners 2
    // and 3. The second tag replaces the first without an end tag between them.
    lay("<color=FF000080>a<color=FF0000FF0000FFFF>b");
    const auto& q = quads();
    ASSERT_EQ(q.size(), 2u);
    for (const auto& v : q[0].vertices)
        EXPECT_EQ(v.color, (Color32{255, 0, 0, 128}));
    EXPECT_EQ(q[1].vertices[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(q[1].vertices[1].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(q[1].vertices[2].color, (Color32{0, 0, 255, 255}));
    EXPECT_EQ(q[1].vertices[3].color, (Color32{0, 0, 255, 255}));
}

TEST_F(RichTextLayoutTest, AColourChangeSplitsAnUnderlineIntoTouchingSegments) {
    // The colour changes after a, at 10, so the first wire stops there and the second starts at
    // the same point rather than at b's left edge, 13. The gap thus belongs to the second segment
    // and the line shows no break.
    lay("<u>a<color=FF0000FF>b</u><u></u>");
    const auto wires = quadsOf(CharType::UnderWire);
    ASSERT_EQ(wires.size(), 2u);  // the empty underline adds none
    // Line x -500; segments 0..10 and 10..23, on the line's bottom.
    EXPECT_EQ(wires[0].vertices[0].position.x, -500);
    EXPECT_EQ(wires[0].vertices[1].position.x, -490);
    EXPECT_EQ(wires[1].vertices[0].position.x, -490);
    EXPECT_EQ(wires[1].vertices[1].position.x, -477);
    EXPECT_EQ(wires[0].vertices[0].color, (Color32{255, 255, 255, 255}));
    EXPECT_EQ(wires[1].vertices[0].color, (Color32{255, 0, 0, 255}));
    const float bottom = layout.m_Lines[0].y - layout.m_Lines[0].height;
    EXPECT_EQ(wires[0].vertices[3].position.y, bottom);
    EXPECT_EQ(wires[0].vertices[0].position.y, bottom + 20);  // the "_" glyph's extent
    // The inner half of the block glyph's texture.
    EXPECT_EQ(wires[0].vertices[0].uv0, (platform::Vec2{0.25f, 0.75f}));
    EXPECT_EQ(wires[0].vertices[2].uv0, (platform::Vec2{0.75f, 0.25f}));
}

TEST_F(RichTextLayoutTest, EndTagsWithNothingOpenAreText) {
    // Each character of the three tags becomes a glyph: 4 + 6 + 4 = 14.
    lay("</u></url></d>");
    EXPECT_EQ(quads().size(), 14u);
}

TEST_F(RichTextLayoutTest, EndTagsReturnToTheWidgetsValuesNotTheOuterTags) {
    // There is no stack of open tags: </size> goes back to the widget's 20, not to the outer 30.
    // </url> also drops the colour set inside the link, so d is white again.
    lay("<size=30><size=40>a</size>b<url=x><color=FF0000FF>c</url>d");
    const auto& q = quads();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].vertices[1].position.x - q[0].vertices[0].position.x, 20);  // size 40
    EXPECT_EQ(q[1].vertices[1].position.x - q[1].vertices[0].position.x, 10);  // back to 20
    EXPECT_EQ(q[2].vertices[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(q[3].vertices[0].color, (Color32{255, 255, 255, 255}));
}

TEST_F(RichTextLayoutTest, StylesFollowTheTable) {
    struct Case {
        const char* markup;
        int advanceOfX;  // 11 in bold styles
    };
    // The two styles do not simply add up: repeating <b> after <i> keeps bold, but repeating <i>
    // after <b> loses it. An end tag removes its own style and leaves the other. An advance of 10
    // shows only that bold is off, since the font measures italic like normal.
    for (Case c : {Case{"<i><b><b>x", 11}, Case{"<b><i><i>x", 10}, Case{"<b><i></b>x", 10},
                   Case{"<i><b></i>x", 11}}) {
        lay(c.markup);
        const auto& q = quads();
        ASSERT_EQ(q.size(), 1u) << c.markup;
        EXPECT_EQ(q[0].vertices[1].position.x - q[0].vertices[0].position.x, c.advanceOfX)
            << c.markup;
    }
}

TEST_F(RichTextLayoutTest, WiresAndLinksContinueOnTheNextLineOfAWrap) {
    layout.m_IsCustomWidthToNewLine = true;
    // c would end at 36, past 30, so it starts the second line. Link, colour and underline are
    // still open there and must be carried over: each line gets its own wire and its own link area
    // with the same argument.
    layout.m_CustomWidthToNewLine = 30;
    lay("<url=go><color=00FF00FF><u>abcd");
    ASSERT_EQ(layout.m_Lines.size(), 2u);
    const auto first = quadsOf(CharType::UnderWire, 0);
    const auto second = quadsOf(CharType::UnderWire, 1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].vertices[1].position.x, -500 + 23);  // after b
    EXPECT_EQ(second[0].vertices[0].position.x, -500);
    EXPECT_EQ(second[0].vertices[0].color, (Color32{0, 255, 0, 255}));
    ASSERT_EQ(layout.m_Lines[0].linkDatas.size(), 1u);
    ASSERT_EQ(layout.m_Lines[1].linkDatas.size(), 1u);
    EXPECT_EQ(layout.m_Lines[1].linkDatas[0].arg, u"go");
    EXPECT_EQ(layout.m_Lines[1].linkDatas[0].rect.x, -500);
}

TEST_F(RichTextLayoutTest, InlineAssetsAndTheLinkAreasAroundThem) {
    VeskRichTextPaths::Format(VeskRichTextPaths::emotePngPathFormat, "001");
    // The layout finds the size of an inline image in this table, under the path formatted from
    // the tag's argument. The 60 of height exceeds the minimum of 40 and sets the line height.
    AssetData loaded;
    loaded.width = 30;
    loaded.height = 60;
    layout
        .m_AssetDataDict[VeskRichTextPaths::Format(VeskRichTextPaths::emotePngPathFormat, "001")] =
        loaded;
    lay("<url=a><emote=001></url><url=b>x</url>");
    const LineData& line = layout.m_Lines.at(0);
    EXPECT_EQ(line.height, 60);
    ASSERT_EQ(line.assetDatas.size(), 1u);
    const float bottom = line.y - line.height;
    // Assets are placed by their centre: half of 30 from the left edge and half of 60 above the
    // line's bottom. The second link starts at 33, after the image's 30 and a gap of 3.
    EXPECT_EQ(line.assetDatas[0].x, -500 + 15);
    EXPECT_EQ(line.assetDatas[0].y, bottom + 30);
    ASSERT_EQ(line.linkDatas.size(), 2u);
    EXPECT_EQ(line.linkDatas[0].rect, (platform::Rect{-500, bottom, 30, 60}));       // whole line
    EXPECT_EQ(line.linkDatas[1].rect, (platform::Rect{-500 + 33, bottom, 10, 20}));  // glyph extent
}

TEST_F(RichTextLayoutTest, AnEmoteWithoutItsAssetShowsItsTag) {
    // No asset is registered for 002, so the 11 characters of the tag are drawn as glyphs. They
    // take the bold style that is open, hence the advance of 11.
    lay("<b><emote=002>");
    EXPECT_EQ(quads().size(), 11u);
    EXPECT_EQ(quads()[0].vertices[1].position.x - quads()[0].vertices[0].position.x, 11);
}

TEST_F(RichTextLayoutTest, AnimatedBlocksArePlacedWithOrWithoutTheirPreset) {
    // Missing parts fall back to the widget's size of 20 and to white. The preset has not been
    // loaded, so obj stays empty, yet the block still takes its place in the line.
    lay("<ani=Hi&fire>");
    const auto& assets = layout.m_Lines.at(0).assetDatas;
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].width, 20);
    EXPECT_EQ(assets[0].height, 20);
    EXPECT_EQ(assets[0].size, 20);
    EXPECT_FALSE(assets[0].obj);
    EXPECT_EQ(assets[0].color, (platform::Color{1, 1, 1, 1}));

    // A bad part falls back on its own: four digits or a non-hex digit give white while the size
    // 40 is kept. Below, a size of "x" gives 20 while the blue colour is still read.
    for (const char* badColour : {"<ani=Hi&fire&40&FF00>", "<ani=Hi&fire&40&GG0000FF>"}) {
        lay(badColour);
        EXPECT_EQ(layout.m_Lines.at(0).assetDatas.at(0).color, (platform::Color{1, 1, 1, 1}))
            << badColour;
        EXPECT_EQ(layout.m_Lines.at(0).assetDatas.at(0).width, 40);
    }
    lay("<ani=Hi&fire&x&0000FFFF>");
    EXPECT_EQ(layout.m_Lines.at(0).assetDatas.at(0).size, 20);
    EXPECT_EQ(layout.m_Lines.at(0).assetDatas.at(0).color, (platform::Color{0, 0, 1, 1}));
}

TEST_F(RichTextLayoutTest, AlignmentPlacesLinesInTheRectangle) {
    layout.setRect({-100, -50, 200, 100}, {0.5f, 0.5f});
    lay("ab");
    EXPECT_EQ(layout.m_Lines[0].x, -100);
    EXPECT_EQ(layout.m_Lines[0].y, 50);
    // Glyphs stand on a baseline |minY| above the line's bottom.
    EXPECT_EQ(quads()[0].vertices[3].position.y, 50 - 40 + 4 - 4);

    // The width of 39 includes the final newline and its gap, so the line starts at 61 and b ends
    // at 84, short of the right edge at 100. The text is 40 high in a rectangle of 100, so its top
    // lies 60 below the rectangle's top.
    layout.m_Alignment = 8;  // lower-right
    lay("ab");
    const float width = layout.m_Lines[0].width;
    EXPECT_EQ(layout.m_Lines[0].x, 200 - width - 100);
    EXPECT_EQ(layout.m_Lines[0].y, 50 - (100 - 40));
    layout.m_Alignment = 4;  // middle-centre, text taller than the rectangle starts at the top
    layout.m_VerticalOverflow = VeskRichTextLayout::VerticalOverflow::Overflow;
    // Three lines need 120 in a rectangle of 100. Centring would start them 10 above the top edge;
    // the start is held at the top instead. Overflow keeps the lines that do not fit.
    lay("a\nb\nc");
    EXPECT_EQ(layout.m_Lines[0].y, 50);
}

// The UI font lists its corners from the bottom-left; each quad vertex
// still takes the corner at its own place.
TEST_F(RichTextLayoutTest, AGlyphQuadTakesTheUiFontsCornersAtItsOwnCorners) {
    platform::Font face("face");
    UiRichTextFont uiFace(face);
    layout.m_Font = &uiFace;
    lay("A");
    platform::CharacterInfo a;
    ASSERT_TRUE(face.getCharacterInfo(U'A', a, 20, platform::FontStyle::Normal));
    // If two neighbouring corners had equal coordinates, a swapped corner could pass unnoticed
    // below.
    ASSERT_NE(a.uvTopLeft, a.uvBottomLeft);
    ASSERT_NE(a.uvTopLeft, a.uvTopRight);
    const CharData& quad = quads().at(0);
    struct Corner {
        float x;
        bool top;
        platform::Vec2 uv;
    };
    // A at size 20 spans x 1..11 and y 0..16 from the rectangle's left edge.
    const Corner corners[] = {
        {-499, true, a.uvTopLeft},
        {-489, true, a.uvTopRight},
        {-489, false, a.uvBottomRight},
        {-499, false, a.uvBottomLeft},
    };
    // Heights are measured from the quad's own lower-left vertex, so this part checks the glyph's
    // shape and not where the line puts its baseline.
    const float bottom = quad.vertices[3].position.y;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const platform::UIVertex& v = quad.vertices[i];
        EXPECT_EQ(v.uv0, corners[i].uv);
        EXPECT_EQ(v.position.x, corners[i].x);
        EXPECT_EQ(v.position.y - bottom, corners[i].top ? 16 : 0);
    }
}

TEST_F(RichTextLayoutTest, NoFontNoLines) {
    // The missing font must be noticed before any glyph is measured; the result is no lines rather
    // than a failure.
    layout.m_Font = nullptr;
    lay("ab");
    EXPECT_TRUE(layout.m_Lines.empty());
    EXPECT_EQ(font.requested, 0u);
}

}  // namespace
}  // namespace keel
