#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/bundle/asset.h"
#include "rich_text/rich_text_font.h"

namespace keel {

// A deterministic font with exact integer metrics and a small atlas, for
// layout tests and benchmarks that need metrics of their own (widgets take
// the UI layer's font, see UiRichTextFont). For a size s (a = max(s, 0)):
//   newline, carriage return: advance 0, no extent;
//   space: advance a/4, tab: advance a, both without extent;
//   "_": advance a/2, x 0..a/2, y -(a/5) .. -(a/5) + max(1, a/10);
//   units from U+2E80 on (wide scripts): advance a, x 0..a, y -(a/5)..4a/5;
//   every other unit: advance a/2, x 0..a/2, y -(a/5)..4a/5.
// Bold adds max(1, a/10) to the advance and to maxX; italic adds a/8 to maxX.
// Integer divisions truncate.
//
// Its atlas holds a fixed number of glyphs (character, size, style), each in
// a cell of a 64 x 64 grid in request order; texture corners are that cell's.
// A request for a glyph that does not fit rebuilds the atlas (clears it, then
// places the glyphs of that request) and announces the rebuild through
// FontTextureRebuiltEvent once the request is done. A glyph not in the atlas
// reports its metrics with zero texture corners.
class BuiltInRichTextFont final : public RichTextFont {
public:
    static constexpr int kGridCells = 64;

    explicit BuiltInRichTextFont(std::string name, std::size_t atlasCapacity = 4096);
    ~BuiltInRichTextFont() override;


    void RequestCharactersInTexture(std::u16string_view text, int size,
                                    RichTextFontStyle style) override;
    GlyphMetrics GetCharacterInfo(char16_t c, int size, RichTextFontStyle style) const override;
    platform::Handle<platform::Object> mainTexture() const override;

    const std::string& name() const { return name_; }
    // Clears the atlas and announces the rebuild (as a full atlas does).
    void RebuildTexture();
    std::size_t glyphsInAtlas() const { return slots_.size(); }
    std::uint64_t rebuildCount() const { return rebuilds_; }

private:
    static std::uint64_t keyOf(char16_t c, int size, RichTextFontStyle style);

    std::string name_;
    std::size_t capacity_;
    std::unordered_map<std::uint64_t, std::size_t> slots_;
    std::unique_ptr<platform::TextureAsset> texture_;
    std::uint64_t rebuilds_ = 0;
};

}  // namespace keel
