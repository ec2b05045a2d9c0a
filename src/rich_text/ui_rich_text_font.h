#pragma once

#include <memory>
#include <string_view>

#include "platform/bundle/asset.h"
#include "platform/ui/font.h"
#include "rich_text/rich_text_font.h"

namespace keel {

// The UI layer's font as the rich text sees it: the same glyphs, metrics,
// texture and texture-rebuilt notification as the UI's texts.
class UiRichTextFont final : public RichTextFont {
public:
    explicit UiRichTextFont(platform::Font& font) : font_(font) {}
    UiRichTextFont(const UiRichTextFont&) = delete;
    UiRichTextFont& operator=(const UiRichTextFont&) = delete;

    // The platform's built-in font of that name ("Arial.ttf"), or none.
    static UiRichTextFont* builtin(std::string_view name);

    void RequestCharactersInTexture(std::u16string_view text, int size,
                                    platform::FontStyle style) override;
    platform::CharacterInfo GetCharacterInfo(char16_t c, int size,
                                             platform::FontStyle style) const override;
    // The glyph texture, at the size the font's texture has now.
    platform::Handle<platform::Object> mainTexture() const override;

    platform::Font* uiFont() const override { return &font_; }

private:
    platform::Font& font_;
    mutable std::unique_ptr<platform::TextureAsset> texture_;
};

}  // namespace keel
