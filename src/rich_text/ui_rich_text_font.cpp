/*
 * Adapts a UI font to the rich text's interface by forwarding requests and metrics, and stands in
 * for its glyph texture with an asset object of the same size.
 */
#include "rich_text/ui_rich_text_font.h"

#include <map>
#include <memory>
#include <string>

#include "platform/text/utf16.h"

namespace keel {

// An unknown name gives null and is not remembered. Faces live in unique_ptrs, so returned
// pointers stay valid as the map grows.
UiRichTextFont* UiRichTextFont::builtin(std::string_view name) {
    platform::Font* font = platform::Font::builtin(name);
    if (!font)
        return nullptr;
    // One face per built-in font, kept as long as the font is.
    static std::map<std::string, std::unique_ptr<UiRichTextFont>, std::less<>> faces;
    // std::less<> lets the string_view be looked up without building a string.
    auto found = faces.find(name);
    if (found == faces.end())
        found = faces.emplace(std::string(name), std::make_unique<UiRichTextFont>(*font)).first;
    return found->second.get();
}

void UiRichTextFont::RequestCharactersInTexture(std::u16string_view text, int size,
                                                platform::FontStyle style) {
    font_.requestCharactersInTexture(platform::toUtf8(text), size, style);
}

platform::CharacterInfo UiRichTextFont::GetCharacterInfo(char16_t c, int size,
                                                         platform::FontStyle style) const {
    // A glyph not requested yet still gets its metrics, without texture corners.
    platform::CharacterInfo info;
    font_.getCharacterInfo(c, info, size, style);
    return info;
}

// A changed size replaces the asset object, and the old one is destroyed; ask again after a
// rebuild instead of keeping the result.
platform::Handle<platform::Object> UiRichTextFont::mainTexture() const {
    const int size = font_.textureSize();
    if (!texture_ || texture_->width() != size)
        texture_ = std::make_unique<platform::TextureAsset>(font_.name() + " glyphs",
                                                            platform::Bytes{}, size, size);
    return platform::Handle<platform::Object>(texture_.get());
}

}  // namespace keel
