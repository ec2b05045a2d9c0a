/*
 * Computes glyph metrics by integer arithmetic and tracks where requested glyphs sit in a square
 * texture. A request appends new keys to order_, then pack() rebuilds cells_ from that list, with
 * textureSize_ doubled until the glyphs fit; getCharacterInfo() turns a cell into texture corners.
 * A glyph therefore has to be requested before its corners can be read, and corners read earlier
 * are stale once textureRebuilt() has fired.
 */
#include "platform/ui/font.h"

#include <algorithm>

namespace keel::platform {
namespace {

int ceilDiv(int a, int b) {
    // Rounds up for a >= 0 and b > 0: 64 / 5 becomes (64 + 4) / 5 = 13.
    return (a + b - 1) / b;
}

bool descends(char32_t c) {
    return c == U'g' || c == U'j' || c == U'p' || c == U'q' || c == U'y' || c == U',' || c == U';';
}

bool isBold(FontStyle s) {
    return s == FontStyle::Bold || s == FontStyle::BoldAndItalic;
}
bool isItalic(FontStyle s) {
    return s == FontStyle::Italic || s == FontStyle::BoldAndItalic;
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the number of continuation bytes: C2..DF one, E0..EF two, F0..F4
        // three. C0 and C1 could only start overlong forms, so they count as none.
        int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
        // F5..FF also pass the >= 0xE0 test above and would otherwise be taken for leads of
        // three-byte sequences.
        if (b >= 0xF5)
            extra = 0;
        char32_t c = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : extra == 1 ? b & 0x1Fu : b;
        bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < text.size();
        if (valid) {
            for (int k = 1; k <= extra; ++k) {
                const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
                if ((next & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                // Each continuation byte adds six bits: for C3 A9, 3 << 6 is C0, and 29 from A9
                // makes it E9.
                c = (c << 6) | (next & 0x3Fu);
            }
        }
        if (extra == 0 || !valid || c > 0x10FFFF) {
            // Only this one byte is consumed, so the bytes after it are decoded afresh.
            out.push_back(b);
            ++i;
        } else {
            out.push_back(c);
            i += static_cast<std::size_t>(extra) + 1;
        }
    }
    return out;
}

Font* Font::builtin(std::string_view name) {
    if (name != kBuiltinName)
        return nullptr;
    // Never destroyed: it outlives every scene and VM of the process.
    static Font* font = new Font(kBuiltinName);
    return font;
}

int Font::effectiveSize(int size) {
    if (size <= 0)
        return kDefaultSize;
    return std::min(size, kMaxSize);
}

int Font::ascent(int size) {
    return ceilDiv(4 * effectiveSize(size), 5);
}

int Font::descent(int size) {
    return ceilDiv(effectiveSize(size), 5);
}

CharacterInfo Font::metrics(char32_t c, int size, FontStyle style) {
    const int s = effectiveSize(size);
    CharacterInfo m;
    m.index = c;
    m.size = s;
    m.style = style;
    if (c == U' ') {
        // Returns before the style is looked at: a bold space is as wide as a normal one.
        m.advance = std::max(1, s / 3);
        return m;
    }
    if (c >= 0x1100) {
        m.advance = s;
        m.minX = 0;
        m.maxX = s;
        m.minY = -descent(s);
    } else {
        m.advance = ceilDiv(3 * s, 5);
        m.minX = s / 20;
        m.maxX = m.advance - s / 20;
        m.minY = descends(c) ? -descent(s) : 0;
    }
    m.maxY = ascent(s);
    // A bold 'g' of size 20 has advance 12 + 2 = 14, x 1..13 and y -4..16; bold italic moves maxX
    // on to 15.
    if (isBold(style)) {
        const int extra = std::max(1, s / 10);
        m.advance += extra;
        m.maxX += extra;
    }
    if (isItalic(style))
        m.maxX += std::max(1, s / 8);
    return m;
}

bool Font::pack() {
    cells_.clear();
    int x = 0, y = 0, shelf = 0;
    for (const Key& key : order_) {
        const CharacterInfo m = metrics(key.c, key.size, key.style);
        const int w = cellWidth(m), h = cellHeight(m);
        // A normal 'A' of size 16 takes a 12 by 15 cell, so 21 of them fill 252 of 256 pixels and
        // the next starts a shelf at y = 15.
        if (x + w > textureSize_) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (w > textureSize_ || y + h > textureSize_)
            return false;
        cells_[key] = {x + 1, y + 1};
        x += w;
        shelf = std::max(shelf, h);
    }
    return true;
}

void Font::requestCharactersInTexture(std::string_view text, int size, FontStyle style) {
    const int s = effectiveSize(size);
    bool added = false;
    for (char32_t c : decodeUtf8(text)) {
        const Key key{c, s, style};
        if (c == U' ' || c == U'\n' || cells_.count(key))
            continue;
        order_.push_back(key);
        // The entry makes a repeat of the character later in the same text count as present, so
        // order_ holds no duplicates.
        cells_[key] = {};  // placed by pack() below
        added = true;
    }
    if (!added)
        return;
    bool grown = false;
    // Shelves waste at most one row per line, so a side of twice the glyphs'
    // total always fits; the loop ends.
    while (!pack()) {
        textureSize_ *= 2;
        grown = true;
    }
    if (grown) {
        // Without growth the older glyphs keep their places, because new keys come last in order_;
        // hence no notification. Several doublings in one request count as one rebuild.
        ++rebuilds_;
        textureRebuilt().invoke(this);
    }
}

bool Font::getCharacterInfo(char32_t c, CharacterInfo& info, int size, FontStyle style) const {
    const int s = effectiveSize(size);
    info = metrics(c, s, style);
    if (c == U' ')
        return true;
    auto it = cells_.find(Key{c, s, style});
    if (it == cells_.end())
        return false;
    const float t = static_cast<float>(textureSize_);
    const float x0 = static_cast<float>(it->second.x) / t;
    const float y0 = static_cast<float>(it->second.y) / t;
    const float x1 = static_cast<float>(it->second.x + info.maxX - info.minX) / t;
    const float y1 = static_cast<float>(it->second.y + info.maxY - info.minY) / t;
    info.uvBottomLeft = {x0, y0};
    info.uvBottomRight = {x1, y0};
    info.uvTopRight = {x1, y1};
    info.uvTopLeft = {x0, y1};
    return true;
}

void Font::clearTexture() {
    order_.clear();
    cells_.clear();
    textureSize_ = kFirstTextureSize;
    ++rebuilds_;
    textureRebuilt().invoke(this);
}

Font::TextureRebuiltEvent& Font::textureRebuilt() {
    static TextureRebuiltEvent event;
    return event;
}

}  // namespace keel::platform
