#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace keel::platform {
class Font;
}

namespace keel {

enum class RichTextFontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// A glyph's metrics at one size and style: whole units relative to the
// character's origin on the baseline (x right, y up), and its texture corners.
struct GlyphMetrics {
    int advance = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    platform::Vec2 uvTopLeft, uvTopRight, uvBottomRight, uvBottomLeft;
};

class RichTextFont;

// The one notification for every font: a font's glyph texture was rebuilt.
// Subscribers are called on the main thread, inside the glyph request that
// rebuilt the texture.
class FontTextureRebuiltEvent {
public:
    using Listener = std::function<void(const RichTextFont*)>;
    using Id = std::uint64_t;

    static Id subscribe(Listener listener);
    static void unsubscribe(Id id);
    static void notify(const RichTextFont* font);
    static std::size_t listenerCount();
};

// What the layout needs of a font: glyphs requested into its atlas, then
// their metrics (reported whether or not the font has the glyph).
class RichTextFont {
public:
    virtual ~RichTextFont() = default;
    virtual void RequestCharactersInTexture(std::u16string_view text, int size,
                                            RichTextFontStyle style) = 0;
    virtual GlyphMetrics GetCharacterInfo(char16_t c, int size, RichTextFontStyle style) const = 0;
    // The texture the glyphs are drawn from (the font material's main texture), or none.
    virtual platform::Handle<platform::Object> mainTexture() const { return {}; }
    // The UI layer's font with these glyphs, for UI texts shown in the same
    // face; none for a font of the rich text's own.
    virtual platform::Font* uiFont() const { return nullptr; }
};

}  // namespace keel
