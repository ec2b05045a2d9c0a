/*
 * Checks a font whose glyph sizes follow from plain arithmetic on the font size, then the text
 * meshes laid out with it, so that positions can be worked out by hand. Glyphs are requested at a
 * size, given cells in a square texture and looked up again by character and size. Text fills its
 * mesh during a frame, so the mesh tests call frame() before they read vertices. The layout tests
 * use size 20, where a letter advances 12, a space 6 and a line takes 20.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace keel::platform::testing {
namespace {

// The plain letters agree with an advance of 0.6 and a height of 0.8 of the size, both rounded up:
// at size 7, 4.2 gives 5 and 5.6 gives 6. At size 20 bold adds 2 to the advance and to the right
// edge, while italic moves only the right edge.
TEST(FixedMetricFont, GlyphMetricsFollowSizeAndStyleExactly) {
    struct Case {
        char32_t c;
        int size;
        FontStyle style;
        int advance, minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {U'A', 20, FontStyle::Normal, 12, 1, 11, 0, 16},
        {U'g', 20, FontStyle::Normal, 12, 1, 11, -4, 16},
        {U' ', 20, FontStyle::Normal, 6, 0, 0, 0, 0},
        {U'\u4e2d', 20, FontStyle::Normal, 20, 0, 20, -4, 16},
        {U'A', 20, FontStyle::Bold, 14, 1, 13, 0, 16},
        {U'A', 20, FontStyle::Italic, 12, 1, 13, 0, 16},
        {U'A', 20, FontStyle::BoldAndItalic, 14, 1, 15, 0, 16},
        {U'A', 0, FontStyle::Normal, 10, 0, 10, 0, 13},  // the default size 16
        {U'A', 7, FontStyle::Normal, 5, 0, 5, 0, 6},
    };
    for (const Case& c : cases) {
        const CharacterInfo m = Font::metrics(c.c, c.size, c.style);
        EXPECT_EQ((std::vector<int>{m.advance, m.minX, m.maxX, m.minY, m.maxY}),
                  (std::vector<int>{c.advance, c.minX, c.maxX, c.minY, c.maxY}))
            << "U+" << std::hex << static_cast<unsigned>(c.c) << std::dec << " size " << c.size
            << " style " << static_cast<int>(c.style);
    }
    // The heights agree with the parts above and below the baseline, each rounded up: 16 + 4 at
    // size 20, and 13 + 4 at size 16, from 12.8 and 3.2.
    EXPECT_EQ(Font::lineHeight(20), 20);
    EXPECT_EQ(Font::lineHeight(16), 17);
}

TEST(FixedMetricFont, GlyphsTakeTextureCellsInRequestOrder) {
    Font font("Test");
    CharacterInfo a;
    EXPECT_FALSE(font.getCharacterInfo(U'A', a, 20)) << "not requested yet";
    font.requestCharactersInTexture("AB", 20);
    ASSERT_TRUE(font.getCharacterInfo(U'A', a, 20));
    CharacterInfo b;
    ASSERT_TRUE(font.getCharacterInfo(U'B', b, 20));
    // A is 10 by 16 pixels and starts one pixel in from the corner, so its edges are at 1 and 11
    // across and at 1 and 17 up. B starts one pixel into the next cell, at 12 + 1 = 13.
    EXPECT_EQ(a.uvBottomLeft, (Vec2{1.0f / 256, 1.0f / 256}));
    EXPECT_EQ(a.uvTopRight, (Vec2{11.0f / 256, 17.0f / 256}));
    EXPECT_EQ(a.uvTopLeft, (Vec2{1.0f / 256, 17.0f / 256}));
    EXPECT_EQ(a.uvBottomRight, (Vec2{11.0f / 256, 1.0f / 256}));
    EXPECT_EQ(b.uvBottomLeft, (Vec2{13.0f / 256, 1.0f / 256})) << "after A's cell of 10 + 2";
    EXPECT_FALSE(font.getCharacterInfo(U'A', a, 21)) << "each size has its own glyphs";
}

TEST(FixedMetricFont, GrowingTheTextureRebuildsItAndTellsEveryListener) {
    Font font("Test");
    std::vector<Font*> rebuilt;
    const auto id = Font::textureRebuilt().addListener([&](Font* f) { rebuilt.push_back(f); });
    font.requestCharactersInTexture("AB", 200);
    EXPECT_TRUE(rebuilt.empty()) << "two 102-pixel cells fit on one shelf of 256";
    CharacterInfo before;
    font.getCharacterInfo(U'A', before, 200);
    // At size 200 a cell is 102 wide and 162 high. A third does not fit beside the first two, and
    // a second shelf would need 324 of the 256 rows, so the texture doubles.
    font.requestCharactersInTexture("CD", 200);
    EXPECT_EQ(rebuilt, std::vector<Font*>{&font});
    EXPECT_EQ(font.textureSize(), 512);
    // A ends at the pixel corner (101, 161), but coordinates are fractions of the texture size, so
    // those read before the growth no longer point at the glyph.
    CharacterInfo after;
    font.getCharacterInfo(U'A', after, 200);
    EXPECT_EQ(after.uvTopRight, (Vec2{101.0f / 512, 161.0f / 512})) << "placed again";
    EXPECT_NE(after.uvTopRight, before.uvTopRight);
    // The event is shared by all fonts and outlives this test, while the listener writes to a
    // local vector, so it has to be removed here.
    Font::textureRebuilt().removeListener(id);
}

TEST(FixedMetricFont, OneBuiltInFontByName) {
    ASSERT_NE(Font::builtin("Arial.ttf"), nullptr);
    EXPECT_EQ(Font::builtin("Arial.ttf"), Font::builtin("Arial.ttf"));
    EXPECT_EQ(Font::builtin("Arial.ttf")->name(), "Arial.ttf");
    EXPECT_EQ(Font::builtin("Other.ttf"), nullptr);
}

// Bytes that form no complete sequence each become the code point of the same value. E4 B8 lacks
// its third byte and so gives two characters and no error.
TEST(FixedMetricFont, MalformedUtf8DecodesByteForByte) {
    EXPECT_EQ(decodeUtf8("a\xC3\xA9"), U"a\u00e9");
    EXPECT_EQ(decodeUtf8("\xE4\xB8\xAD"), U"\u4e2d");
    EXPECT_EQ(decodeUtf8("\xE4\xB8"), (std::u32string{0xE4, 0xB8})) << "cut short";
    EXPECT_EQ(decodeUtf8("\xFF\x80"), (std::u32string{0xFF, 0x80}));
}

class TextMesh : public UiFixture {
protected:
    // Makes a text of size 20 in a w by h rectangle centred on the canvas. It uses the test's own
    // font, so its glyph cells are not shared with the built-in one.
    Text& text(const std::string& content, float w, float h) {
        SceneObject& o = world.createObject("Text", canvasObject);
        o.addComponent<RectTransform>().setSizeDelta({w, h});
        Text& t = o.addComponent<Text>();
        t.setFont(&font);
        t.setFontSize(20);
        t.setText(content);
        return t;
    }
    Font font{"TextMeshFont"};
};

TEST_F(TextMesh, GlyphQuadsSitOnTheBaselineFromTheTopLeft) {
    Text& t = text("Ag b", 200, 100);
    t.setColor({1, 0, 0, 1});
    frame();
    const MeshBuilder& mesh = t.mesh();
    ASSERT_EQ(mesh.currentVertCount(), 12) << "three glyphs; the space has no quad";
    // Rect (-100, -50, 200, 100): top 50, baseline 50 - 16 = 34.
    const Color32 red{255, 0, 0, 255};
    CharacterInfo a;
    font.getCharacterInfo(U'A', a, 20);
    // The corners run clockwise from the top left. A spans x from -100 + 1 to -100 + 11 and y from
    // 50 down to the baseline at 34.
    EXPECT_EQ(mesh.vertex(0), (UIVertex{{-99, 50, 0}, red, a.uvTopLeft}));
    EXPECT_EQ(mesh.vertex(1), (UIVertex{{-89, 50, 0}, red, a.uvTopRight}));
    EXPECT_EQ(mesh.vertex(2), (UIVertex{{-89, 34, 0}, red, a.uvBottomRight}));
    EXPECT_EQ(mesh.vertex(3), (UIVertex{{-99, 34, 0}, red, a.uvBottomLeft}));
    EXPECT_EQ(mesh.vertex(7).position, (Vec3{-87, 30, 0})) << "g descends 4 below the baseline";
    EXPECT_EQ(mesh.vertex(8).position, (Vec3{-69, 50, 0})) << "b after A, g and a space: 12+12+6";
    EXPECT_EQ(t.preferredWidth(), 42.0f);
    EXPECT_EQ(t.preferredHeight(), 20.0f);
}

TEST_F(TextMesh, WrapsAtWordsAndTruncatesLinesThatDoNotFit) {
    Text& t = text("AB CD", 30, 45);
    // AB and the space fill the 30 exactly, so C no longer fits. The space at the break belongs to
    // neither line.
    const auto lines = t.breakLines(30);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].chars, U"AB");
    EXPECT_EQ(lines[1].chars, U"CD");
    EXPECT_EQ(t.preferredWidth(), 54.0f) << "one line without wrapping";
    EXPECT_EQ(t.preferredHeight(), 40.0f);
    frame();
    EXPECT_EQ(t.mesh().currentVertCount(), 16);
    // Vertex 8 opens the third quad, which is C. The rectangle is 45 high, so its top is at 22.5
    // and the second line starts 20 lower.
    EXPECT_EQ(t.mesh().vertex(8).position.y, 22.5f - 20.0f) << "second line's top";

    RectTransform::of(t.sceneObject())->setSizeDelta({30, 39});
    frame();
    EXPECT_EQ(t.mesh().currentVertCount(), 8) << "only one whole line fits in 39";
    t.setVerticalOverflow(VerticalWrapMode::Overflow);
    frame();
    EXPECT_EQ(t.mesh().currentVertCount(), 16);
    EXPECT_EQ(t.breakLines(12).size(), 4u) << "a word wider than the line breaks between letters";
}

TEST_F(TextMesh, AlignmentPlacesTheBlockInTheRectangle) {
    Text& t = text("A", 100, 100);
    t.setAlignment(TextAnchor::MiddleCenter);
    frame();
    // Block 20 high, centred: top 10, baseline -6; line 12 wide from -6.
    EXPECT_EQ(t.mesh().vertex(0).position, (Vec3{-5, 10, 0}));
    // The line now ends at the right edge, so A starts at 50 - 12 + 1 = 39. The block stands on
    // the bottom edge, which puts its top at -50 + 20 = -30.
    t.setAlignment(TextAnchor::LowerRight);
    frame();
    EXPECT_EQ(t.mesh().vertex(0).position, (Vec3{39, -30, 0}));
}

// A text reacts only to its own font. The count is taken after the first fill, so clearing the
// other font must leave it unchanged and clearing this one must add exactly one.
TEST_F(TextMesh, AGlyphTextureRebuildFillsTheMeshAgain) {
    Text& t = text("A", 100, 100);
    frame();
    const auto fills = t.rebuildCount();
    Font other("Other");
    other.clearTexture();
    frame();
    EXPECT_EQ(t.rebuildCount(), fills) << "another font's rebuild";
    font.clearTexture();
    frame();
    EXPECT_EQ(t.rebuildCount(), fills + 1);
}

}  // namespace
}  // namespace keel::platform::testing
