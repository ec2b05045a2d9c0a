#pragma once

#include <string_view>

#include "platform/scene/object.h"
#include "platform/ui/font.h"

namespace keel {

// What the layout needs of a font: glyphs requested into its atlas, then
// their metrics (reported whether or not the font has the glyph). Styles,
// glyphs and the texture-rebuilt notification are the UI layer's.
class RichTextFont {
public:
    virtual ~RichTextFont() = default;
    virtual void RequestCharactersInTexture(std::u16string_view text, int size,
                                            platform::FontStyle style) = 0;
    virtual platform::CharacterInfo GetCharacterInfo(char16_t c, int size,
                                                     platform::FontStyle style) const = 0;
    // The texture the glyphs are drawn from (the font material's main texture), or none.
    virtual platform::Handle<platform::Object> mainTexture() const { return {}; }
    // The UI layer's font with these glyphs, for UI texts shown in the same
    // face; none for a font of the rich text's own.
    virtual platform::Font* uiFont() const { return nullptr; }
    // The font named by platform::Font::textureRebuilt() when this font's
    // glyph texture is rebuilt.
    virtual const platform::Font* textureOwner() const { return uiFont(); }
};

}  // namespace keel
