#include "rich_text/ui_rich_text_font.h"

#include <map>
#include <memory>
#include <string>

#include "platform/text/utf16.h"

namespace keel {
namespace {

platform::FontStyle styleOf(RichTextFontStyle style) {
    return static_cast<platform::FontStyle>(static_cast<int>(style));
}

}  // namespace

UiRichTextFont::UiRichTextFont(platform::Font& font)
    : font_(font),
      listener_(platform::Font::textureRebuilt().addListener([this](platform::Font* f) {
          if (f == &font_)
              FontTextureRebuiltEvent::notify(this);
      })) {}

UiRichTextFont::~UiRichTextFont() {
    platform::Font::textureRebuilt().removeListener(listener_);
}

UiRichTextFont* UiRichTextFont::builtin(std::string_view name) {
    platform::Font* font = platform::Font::builtin(name);
    if (!font)
        return nullptr;
    // One face per built-in font, kept as long as the font is. The
    // notification it listens to is made first, so that it goes after the
    // faces at exit.
    platform::Font::textureRebuilt();
    static std::map<std::string, std::unique_ptr<UiRichTextFont>, std::less<>> faces;
    auto found = faces.find(name);
    if (found == faces.end())
        found = faces.emplace(std::string(name), std::make_unique<UiRichTextFont>(*font)).first;
    return found->second.get();
}

void UiRichTextFont::RequestCharactersInTexture(std::u16string_view text, int size,
                                                RichTextFontStyle style) {
    font_.requestCharactersInTexture(platform::toUtf8(text), size, styleOf(style));
}

GlyphMetrics UiRichTextFont::GetCharacterInfo(char16_t c, int size, RichTextFontStyle style) const {
    platform::CharacterInfo info;
    if (!font_.getCharacterInfo(c, info, size, styleOf(style)))
        info = platform::Font::metrics(c, size, styleOf(style));
    GlyphMetrics g;
    g.advance = info.advance;
    g.minX = info.minX;
    g.maxX = info.maxX;
    g.minY = info.minY;
    g.maxY = info.maxY;
    g.uvTopLeft = info.uvTopLeft;
    g.uvTopRight = info.uvTopRight;
    g.uvBottomRight = info.uvBottomRight;
    g.uvBottomLeft = info.uvBottomLeft;
    return g;
}

platform::Handle<platform::Object> UiRichTextFont::mainTexture() const {
    const int size = font_.textureSize();
    if (!texture_ || texture_->width() != size)
        texture_ = std::make_unique<platform::TextureAsset>(font_.name() + " glyphs",
                                                            platform::Bytes{}, size, size);
    return platform::Handle<platform::Object>(texture_.get());
}

}  // namespace keel
