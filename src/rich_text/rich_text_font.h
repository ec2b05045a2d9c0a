#pragma once

#include <string_view>

#include "platform/scene/math.h"

namespace keel {

enum class RichTextFontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// A glyph's metrics at one size and style: whole units relative to the
// character's origin on the baseline (x right, y up), and its texture corners.
struct GlyphMetrics {
    int advance = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    platform::Vec2 uvTopLeft, uvTopRight, uvBottomRight, uvBottomLeft;
};

// What the layout needs of a font: glyphs requested into its atlas, then
// their metrics (reported whether or not the font has the glyph).
class RichTextFont {
public:
    virtual ~RichTextFont() = default;
    virtual void RequestCharactersInTexture(std::u16string_view text, int size,
                                            RichTextFontStyle style) = 0;
    virtual GlyphMetrics GetCharacterInfo(char16_t c, int size, RichTextFontStyle style) const = 0;
};

}  // namespace keel
