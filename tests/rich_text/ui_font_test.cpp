/*
 * Checks that the rich text face passes on the metrics of the UI font it wraps, and that both can
 * be identified by pointer.
 */
#include <gtest/gtest.h>

#include "platform/ui/font.h"
#include "rich_text/ui_rich_text_font.h"

namespace keel {
namespace {

TEST(UiRichTextFont, GivesTheUiFontsGlyphsAndNamesItForRebuilds) {
    platform::Font uiFont("face");
    UiRichTextFont face(uiFont);

    face.RequestCharactersInTexture(u"gA", 40, platform::FontStyle::Bold);
    // The wrapped font is asked directly, with the same size and style, after the request went
    // through the face.
    platform::CharacterInfo expected;
    ASSERT_TRUE(uiFont.getCharacterInfo(U'g', expected, 40, platform::FontStyle::Bold));
    EXPECT_EQ(face.GetCharacterInfo(u'g', 40, platform::FontStyle::Bold), expected);

    // A glyph never requested still has its metrics, without texture corners.
    EXPECT_EQ(face.GetCharacterInfo(u'z', 40, platform::FontStyle::Normal),
              platform::Font::metrics(U'z', 40, platform::FontStyle::Normal));

    EXPECT_EQ(face.uiFont(), &uiFont);
    EXPECT_EQ(face.textureOwner(), &uiFont);

    // Equal pointers mean that one name gives one shared face; an unknown name gives null.
    EXPECT_EQ(UiRichTextFont::builtin("Arial.ttf"), UiRichTextFont::builtin("Arial.ttf"));
    EXPECT_EQ(UiRichTextFont::builtin("Arial.ttf")->uiFont(), platform::Font::builtin("Arial.ttf"));
    EXPECT_EQ(UiRichTextFont::builtin("Comic.ttf"), nullptr);
}

}  // namespace
}  // namespace keel
