/*
 * Computes glyph metrics by integer arithmetic and keeps the atlas as a table from glyph key to
 * slot number; no pixels are drawn. Requests fill the table, and GetCharacterInfo() turns a slot
 * into texture corners. When the table is full it is cleared, so corners read earlier no longer
 * hold and listeners are told to ask again.
 */
#include "rich_text/built_in_rich_text_font.h"

#include <algorithm>

namespace keel {

// A capacity of 0 becomes 1; with 0 the table would count as full even when empty.
BuiltInRichTextFont::BuiltInRichTextFont(std::string name, std::size_t atlasCapacity)
    : name_(std::move(name)),
      capacity_(std::max<std::size_t>(atlasCapacity, 1)),
      texture_(std::make_unique<platform::TextureAsset>(name_ + " atlas", platform::Bytes{}, 1024,
                                                        1024)) {}

BuiltInRichTextFont::~BuiltInRichTextFont() = default;

// The unit takes bits 0 to 15, the style starts at bit 16 and the size at bit 24, so the three
// don't overlap.
std::uint64_t BuiltInRichTextFont::keyOf(char16_t c, int size, RichTextFontStyle style) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(size)) << 24) |
           (static_cast<std::uint64_t>(style) << 16) | c;
}

void BuiltInRichTextFont::RequestCharactersInTexture(std::u16string_view text, int size,
                                                     RichTextFontStyle style) {
    bool rebuilt = false;
    for (char16_t c : text) {
        const std::uint64_t key = keyOf(c, size, style);
        if (slots_.count(key))
            continue;
        // With capacity 2 and "abc", c finds the table full: it is cleared, a and b return to
        // slots 0 and 1, and c takes slot 2.
        if (slots_.size() >= capacity_) {
            slots_.clear();
            ++rebuilds_;
            rebuilt = true;
            // The glyphs of this request placed before the rebuild go in again.
            for (char16_t earlier : text) {
                if (earlier == c)
                    break;
                slots_.emplace(keyOf(earlier, size, style), slots_.size());
            }
        }
        slots_.emplace(key, slots_.size());
    }
    // Told once, after the loop, so listeners find the whole request placed.
    if (rebuilt)
        FontTextureRebuiltEvent::notify(this);
}

GlyphMetrics BuiltInRichTextFont::GetCharacterInfo(char16_t c, int size,
                                                   RichTextFontStyle style) const {
    const int a = std::max(size, 0);
    GlyphMetrics g;
    const int low = -(a / 5);
    if (c == u'\n' || c == u'\r') {
        // no advance, no extent
    } else if (c == u' ') {
        g.advance = a / 4;
    } else if (c == u'\t') {
        g.advance = a;
    } else if (c == u'_') {
        g.advance = a / 2;
        g.maxX = a / 2;
        g.minY = low;
        g.maxY = low + std::max(1, a / 10);
    } else {
        g.advance = c >= 0x2E80 ? a : a / 2;
        g.maxX = g.advance;
        g.minY = low;
        g.maxY = a * 4 / 5;
    }
    // Taken before the styles widen anything, so a bold space advances further but still has no
    // box.
    const bool hasExtent = g.maxX > g.minX;
    if (style == RichTextFontStyle::Bold || style == RichTextFontStyle::BoldAndItalic) {
        const int extra = std::max(1, a / 10);
        g.advance += extra;
        if (hasExtent)
            g.maxX += extra;
    }
    if ((style == RichTextFontStyle::Italic || style == RichTextFontStyle::BoldAndItalic) &&
        hasExtent)
        g.maxX += a / 8;

    const auto slot = slots_.find(keyOf(c, size, style));
    if (slot != slots_.end()) {
        // Slot 65 is column 1, row 1: u0 = 1/64 and v0 = 63/64, as v runs down from 1.
        const auto k = static_cast<int>(slot->second % (kGridCells * kGridCells));
        const float cell = 1.0f / kGridCells;
        const float u0 = static_cast<float>(k % kGridCells) * cell;
        const float v0 = 1.0f - static_cast<float>(k / kGridCells) * cell;
        g.uvTopLeft = {u0, v0};
        g.uvTopRight = {u0 + cell, v0};
        g.uvBottomRight = {u0 + cell, v0 - cell};
        g.uvBottomLeft = {u0, v0 - cell};
    }
    return g;
}

platform::Handle<platform::Object> BuiltInRichTextFont::mainTexture() const {
    return platform::Handle<platform::Object>(texture_.get());
}

void BuiltInRichTextFont::RebuildTexture() {
    slots_.clear();
    ++rebuilds_;
    FontTextureRebuiltEvent::notify(this);
}

}  // namespace keel
