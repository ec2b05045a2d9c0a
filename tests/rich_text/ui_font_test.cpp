#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/font.h"
#include "rich_text/ui_rich_text_font.h"

namespace keel {
namespace {

TEST(UiRichTextFont, GivesTheUiFontsGlyphsAndPassesOnItsRebuilds) {
    platform::Font uiFont("face");
    UiRichTextFont face(uiFont);
    std::vector<const RichTextFont*> rebuilt;
    const auto id = FontTextureRebuiltEvent::subscribe(
        [&](const RichTextFont* font) { rebuilt.push_back(font); });

    face.RequestCharactersInTexture(u"gA", 40, RichTextFontStyle::Bold);
    platform::CharacterInfo expected;
    ASSERT_TRUE(uiFont.getCharacterInfo(U'g', expected, 40, platform::FontStyle::Bold));
    const GlyphMetrics g = face.GetCharacterInfo(u'g', 40, RichTextFontStyle::Bold);
    EXPECT_EQ(g.advance, expected.advance);
    EXPECT_EQ(g.minY, expected.minY);
    EXPECT_EQ(g.maxX, expected.maxX);
    EXPECT_EQ(g.uvTopRight, expected.uvTopRight);

    // A glyph never requested still has its metrics, without texture corners.
    const GlyphMetrics unrequested = face.GetCharacterInfo(u'z', 40, RichTextFontStyle::Normal);
    EXPECT_EQ(unrequested.advance,
              platform::Font::metrics(U'z', 40, platform::FontStyle::Normal).advance);

    uiFont.clearTexture();
    platform::Font other("other");
    other.clearTexture();
    EXPECT_EQ(rebuilt, (std::vector<const RichTextFont*>{&face}));
    FontTextureRebuiltEvent::unsubscribe(id);

    EXPECT_EQ(UiRichTextFont::builtin("Arial.ttf"), UiRichTextFont::builtin("Arial.ttf"));
    EXPECT_EQ(UiRichTextFont::builtin("Arial.ttf")->uiFont(), platform::Font::builtin("Arial.ttf"));
    EXPECT_EQ(UiRichTextFont::builtin("Comic.ttf"), nullptr);
}

}  // namespace
}  // namespace keel
