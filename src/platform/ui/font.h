#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"
#include "platform/scene/object.h"
#include "platform/ui/ui_event.h"

namespace keel::platform {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// A glyph as the font gives it: integer metrics relative to the pen on the
// baseline, and the four corners of its place in the glyph texture.
struct CharacterInfo {
    char32_t index = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    int advance = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    Vec2 uvBottomLeft, uvBottomRight, uvTopRight, uvTopLeft;
    friend bool operator==(const CharacterInfo&, const CharacterInfo&) = default;
};

// A dynamic font with fixed, deterministic metrics. For a size s (pixels;
// 0 or less takes the font's default size 16, more than 1000 is 1000):
//   ascent A = ceil(4s/5), descent D = ceil(s/5), line height A + D;
//   space: advance max(1, s/3), an empty box;
//   wide characters (U+1100 and up): advance s, box x 0..s, y -D..A;
//   others: advance ceil(3s/5), box x s/20 .. advance - s/20, y 0..A, with
//   y from -D for the descending letters "gjpqy" and for ",;";
//   bold adds max(1, s/10) to the advance and to maxX; italic adds
//   max(1, s/8) to maxX (the slant's overhang).
// Glyphs are placed in the glyph texture, a square of a power-of-two size
// (from 256), on shelves in the order they were first requested, with one
// pixel of padding. When a request does not fit, the texture doubles, every
// glyph is placed again in the same order, and the texture-rebuilt
// notification runs once the request is done.
class Font : public Object {
public:
    static constexpr int kDefaultSize = 16;
    static constexpr int kMaxSize = 1000;
    static constexpr int kFirstTextureSize = 256;
    static constexpr const char* kBuiltinName = "Arial.ttf";

    explicit Font(std::string name) : name_(std::move(name)) {}

    // The built-in font of that name (there is one: "Arial.ttf"), or none.
    static Font* builtin(std::string_view name);

    const std::string& name() const { return name_; }
    static int effectiveSize(int size);
    static int ascent(int size);
    static int descent(int size);
    static int lineHeight(int size) { return ascent(size) + descent(size); }
    // The metrics of a glyph, whether it is in the texture or not (no corners).
    static CharacterInfo metrics(char32_t c, int size, FontStyle style);

    // Puts the glyphs of a UTF-8 text into the texture.
    void requestCharactersInTexture(std::string_view text, int size = 0,
                                    FontStyle style = FontStyle::Normal);
    // The glyph with its texture corners; false when it was not requested.
    bool getCharacterInfo(char32_t c, CharacterInfo& info, int size = 0,
                          FontStyle style = FontStyle::Normal) const;

    int textureSize() const { return textureSize_; }
    std::uint64_t textureRebuilds() const { return rebuilds_; }
    // Empties the texture (a rebuild: the notification runs).
    void clearTexture();

    // One notification for every font: the font whose texture was rebuilt.
    using TextureRebuiltEvent = UIEvent<Font*>;
    static TextureRebuiltEvent& textureRebuilt();

private:
    struct Key {
        char32_t c;
        int size;
        FontStyle style;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    struct Cell {
        int x = 0, y = 0;
    };
    // Places every glyph again in a texture of the current size; false when
    // they do not fit.
    bool pack();
    static int cellWidth(const CharacterInfo& m) { return m.maxX - m.minX + 2; }
    static int cellHeight(const CharacterInfo& m) { return m.maxY - m.minY + 2; }

    std::string name_;
    std::vector<Key> order_;
    std::map<Key, Cell> cells_;
    int textureSize_ = kFirstTextureSize;
    std::uint64_t rebuilds_ = 0;
};

// Decodes UTF-8; a byte that starts no valid sequence stands for itself (as
// Latin-1), so any input gives characters.
std::u32string decodeUtf8(std::string_view text);

}  // namespace keel::platform
