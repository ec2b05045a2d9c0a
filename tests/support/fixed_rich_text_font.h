#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/bundle/asset.h"
#include "platform/ui/font.h"
#include "rich_text/rich_text_font.h"

namespace keel::test {

// A rich text font with exact integer metrics of its own and a small atlas,
// for layout tests whose figures are simple sums. For a size s (a = max(s, 0)):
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
// platform::Font::textureRebuilt() once the request is done, naming the
// font's textureOwner(). A glyph not in the atlas has zero texture corners.
// It has no UI face: UI texts beside it keep the UI's font.
class FixedRichTextFont final : public RichTextFont {
public:
    static constexpr int kGridCells = 64;

    explicit FixedRichTextFont(std::string name, std::size_t atlasCapacity = 4096)
        : owner_(name + " atlas"),
          capacity_(std::max<std::size_t>(atlasCapacity, 1)),
          texture_(std::make_unique<platform::TextureAsset>(owner_.name(), platform::Bytes{}, 1024,
                                                            1024)) {}

    void RequestCharactersInTexture(std::u16string_view text, int size,
                                    platform::FontStyle style) override {
        bool rebuilt = false;
        for (char16_t c : text) {
            if (slots_.count(keyOf(c, size, style)))
                continue;
            if (slots_.size() >= capacity_) {
                rebuilt = true;
                clearAtlas();
                placeEarlierGlyphs(text, c, size, style);
            }
            slots_.emplace(keyOf(c, size, style), slots_.size());
        }
        if (rebuilt)
            announceRebuild();
    }

    platform::CharacterInfo GetCharacterInfo(char16_t c, int size,
                                             platform::FontStyle style) const override {
        platform::CharacterInfo g = metrics(c, size, style);
        const auto slot = slots_.find(keyOf(c, size, style));
        if (slot != slots_.end())
            setCorners(g, static_cast<int>(slot->second % (kGridCells * kGridCells)));
        return g;
    }

    platform::Handle<platform::Object> mainTexture() const override {
        return platform::Handle<platform::Object>(texture_.get());
    }
    const platform::Font* textureOwner() const override { return &owner_; }

    // Clears the atlas and announces the rebuild (as a full atlas does).
    void RebuildTexture() {
        clearAtlas();
        announceRebuild();
    }
    std::size_t glyphsInAtlas() const { return slots_.size(); }
    std::uint64_t rebuildCount() const { return rebuilds_; }

private:
    static bool isBold(platform::FontStyle s) {
        return s == platform::FontStyle::Bold || s == platform::FontStyle::BoldAndItalic;
    }
    static bool isItalic(platform::FontStyle s) {
        return s == platform::FontStyle::Italic || s == platform::FontStyle::BoldAndItalic;
    }

    static platform::CharacterInfo metrics(char16_t c, int size, platform::FontStyle style) {
        const int a = std::max(size, 0);
        platform::CharacterInfo g;
        g.index = c;
        g.size = a;
        g.style = style;
        const int low = -(a / 5);
        if (c == u' ') {
            g.advance = a / 4;
        } else if (c == u'\t') {
            g.advance = a;
        } else if (c == u'_') {
            g.advance = a / 2;
            g.maxX = a / 2;
            g.minY = low;
            g.maxY = low + std::max(1, a / 10);
        } else if (c != u'\n' && c != u'\r') {
            g.advance = c >= 0x2E80 ? a : a / 2;
            g.maxX = g.advance;
            g.minY = low;
            g.maxY = a * 4 / 5;
        }
        const bool hasExtent = g.maxX > g.minX;
        if (isBold(style)) {
            const int extra = std::max(1, a / 10);
            g.advance += extra;
            if (hasExtent)
                g.maxX += extra;
        }
        if (isItalic(style) && hasExtent)
            g.maxX += a / 8;
        return g;
    }

    // The corners of grid cell k, counted from the top-left along rows.
    static void setCorners(platform::CharacterInfo& g, int k) {
        const float cell = 1.0f / kGridCells;
        const float u0 = static_cast<float>(k % kGridCells) * cell;
        const float v0 = 1.0f - static_cast<float>(k / kGridCells) * cell;
        g.uvTopLeft = {u0, v0};
        g.uvTopRight = {u0 + cell, v0};
        g.uvBottomRight = {u0 + cell, v0 - cell};
        g.uvBottomLeft = {u0, v0 - cell};
    }

    static std::uint64_t keyOf(char16_t c, int size, platform::FontStyle style) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(size)) << 24) |
               (static_cast<std::uint64_t>(style) << 16) | c;
    }

    // The glyphs of a request placed before the one that filled the atlas go in again.
    void placeEarlierGlyphs(std::u16string_view text, char16_t upTo, int size,
                            platform::FontStyle style) {
        for (char16_t earlier : text) {
            if (earlier == upTo)
                break;
            slots_.emplace(keyOf(earlier, size, style), slots_.size());
        }
    }

    void clearAtlas() {
        slots_.clear();
        ++rebuilds_;
    }
    void announceRebuild() { platform::Font::textureRebuilt().invoke(&owner_); }

    // Stands for this font's atlas in the UI layer's texture-rebuilt notification.
    platform::Font owner_;
    std::size_t capacity_;
    std::unordered_map<std::uint64_t, std::size_t> slots_;
    std::unique_ptr<platform::TextureAsset> texture_;
    std::uint64_t rebuilds_ = 0;
};

}  // namespace keel::test
