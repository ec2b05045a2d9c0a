/*
 * Breaks UTF-8 text into lines and builds a textured quad for each glyph that has an area. Setters
 * mark the vertices dirty; OnPopulateMesh then requests the characters from the font, calls
 * breakLines and places the lines in the rectangle by alignment. The preferred sizes come from the
 * same breakLines, so measuring and drawing break alike at equal widths. While enabled, the text
 * also listens for rebuilds of its font's texture, since the mesh holds texture coordinates.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace keel::platform {

void Text::setText(std::string text) {
    // Setting the same text again costs no mesh rebuild.
    if (text == text_)
        return;
    text_ = std::move(text);
    setVerticesDirty();
}
void Text::setFont(Font* font) {
    font_ = font;
    setVerticesDirty();
}
void Text::setFontSize(int size) {
    fontSize_ = size;
    setVerticesDirty();
}
void Text::setFontStyle(FontStyle style) {
    fontStyle_ = style;
    setVerticesDirty();
}
void Text::setAlignment(TextAnchor alignment) {
    alignment_ = alignment;
    setVerticesDirty();
}
void Text::setLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    setVerticesDirty();
}
void Text::setHorizontalOverflow(HorizontalWrapMode mode) {
    horizontalOverflow_ = mode;
    setVerticesDirty();
}
void Text::setVerticalOverflow(VerticalWrapMode mode) {
    verticalOverflow_ = mode;
    setVerticesDirty();
}

void Text::OnEnable() {
    MaskableGraphic::OnEnable();
    // The listener holds a handle instead of this, and checks it before use.
    Handle<Text> self(this);
    rebuildListener_ = Font::textureRebuilt().addListener([self](Font* font) {
        if (Text* text = self.get(); text && text->font() == font)
            text->setVerticesDirty();
    });
}

void Text::OnDisable() {
    Font::textureRebuilt().removeListener(rebuildListener_);
    rebuildListener_ = 0;
    MaskableGraphic::OnDisable();
}

float Text::advanceOf(char32_t c) const {
    return static_cast<float>(Font::metrics(c, fontSize_, fontStyle_).advance);
}

float Text::scaledLineHeight() const {
    return static_cast<float>(Font::lineHeight(fontSize_)) * lineSpacing_;
}

// A negative wrapWidth breaks at newlines only. The result has at least one line, even for empty
// text, and a trailing newline adds an empty one.
std::vector<Text::Line> Text::breakLines(float wrapWidth) const {
    std::vector<Line> lines(1);
    const std::u32string chars = decodeUtf8(text_);
    for (char32_t c : chars) {
        if (c == U'\n') {
            lines.emplace_back();
            continue;
        }
        Line* line = &lines.back();
        const float advance = advanceOf(c);
        // A space never starts a new line, so trailing spaces may pass the width, and a character
        // wider than the whole line stays on it. With advances of 10 and a width of 45, "ab cde"
        // overflows at d and becomes "ab" and "cde"; "abcdef" has no space and splits after
        // "abcd".
        if (wrapWidth >= 0.0f && c != U' ' && !line->chars.empty() &&
            line->width + advance > wrapWidth) {
            // Break at the last space, carrying the word after it over.
            const std::size_t space = line->chars.rfind(U' ');
            Line next;
            if (space != std::u32string::npos) {
                next.chars = line->chars.substr(space + 1);
                // Drops the space itself along with the word already copied to the next line.
                line->chars.erase(space);
            }
            line->width = 0.0f;
            for (char32_t kept : line->chars)
                line->width += advanceOf(kept);
            for (char32_t moved : next.chars)
                next.width += advanceOf(moved);
            lines.push_back(std::move(next));
            // push_back may have moved the lines, so the old pointer can't be used any more.
            line = &lines.back();
        }
        line->chars.push_back(c);
        line->width += advance;
    }
    return lines;
}

float Text::preferredWidth() const {
    float widest = 0.0f;
    for (const Line& line : breakLines(-1.0f))
        widest = std::max(widest, line.width);
    return widest;
}

float Text::preferredHeight() const {
    // breakLines would give one line for empty text, and so a height.
    if (text_.empty())
        return 0.0f;
    const float wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap && rectTransform()
                           ? rectTransform()->rect().width
                           : -1.0f;
    return static_cast<float>(breakLines(wrap).size()) * scaledLineHeight();
}

void Text::OnPopulateMesh(MeshBuilder& mesh) {
    Font* font = font_.get();
    RectTransform* rt = rectTransform();
    if (!font || !rt || text_.empty())
        return;
    // Has to come before the getCharacterInfo calls below, which read what is requested here.
    font->requestCharactersInTexture(text_, fontSize_, fontStyle_);
    const Rect r = rt->rect();
    const std::vector<Line> lines =
        breakLines(horizontalOverflow_ == HorizontalWrapMode::Wrap ? r.width : -1.0f);
    const float lineHeight = scaledLineHeight();
    std::size_t shown = lines.size();
    // Keeps whole lines only: a height of 50 with lines of 16 shows 3. A line height of zero or
    // less shows none, which also avoids the division.
    if (verticalOverflow_ == VerticalWrapMode::Truncate)
        shown = lineHeight > 0.0f
                    ? std::min(shown, static_cast<std::size_t>(std::floor(r.height / lineHeight)))
                    : 0;
    const float block = static_cast<float>(shown) * lineHeight;
    const int anchor = static_cast<int>(alignment_);
    // The anchor value counts row by row from the top left: 5 gives row 1, column 2, the middle
    // row aligned right.
    const int row = anchor / 3, column = anchor % 3;
    // y grows upwards. In a rectangle from 0 to 100 with a block of 60, the middle row starts at
    // 80 and leaves 20 above and below.
    const float top = row == 0   ? r.yMax()
                      : row == 1 ? r.y + (r.height + block) * 0.5f
                                 : r.y + block;
    const Color32 color = Color32::from(this->color());
    const float ascent = static_cast<float>(Font::ascent(fontSize_));
    for (std::size_t i = 0; i < shown; ++i) {
        const Line& line = lines[i];
        float pen = column == 0   ? r.x
                    : column == 1 ? r.x + (r.width - line.width) * 0.5f
                                  : r.xMax() - line.width;
        const float baseline = top - static_cast<float>(i) * lineHeight - ascent;
        for (char32_t c : line.chars) {
            CharacterInfo g;
            // A character the font has no information for is left out and does not move the pen.
            if (!font->getCharacterInfo(c, g, fontSize_, fontStyle_))
                continue;
            // A glyph without area, such as a space, adds no quad but still advances the pen.
            if (g.maxX > g.minX && g.maxY > g.minY) {
                const float x0 = pen + static_cast<float>(g.minX);
                const float x1 = pen + static_cast<float>(g.maxX);
                const float y0 = baseline + static_cast<float>(g.minY);
                const float y1 = baseline + static_cast<float>(g.maxY);
                const UIVertex quad[4] = {{{x0, y1, 0}, color, g.uvTopLeft},
                                          {{x1, y1, 0}, color, g.uvTopRight},
                                          {{x1, y0, 0}, color, g.uvBottomRight},
                                          {{x0, y0, 0}, color, g.uvBottomLeft}};
                mesh.addQuad(quad);
            }
            pen += static_cast<float>(g.advance);
        }
    }
}

}  // namespace keel::platform
