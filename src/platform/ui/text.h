#pragma once

#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/ui/font.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/mask.h"

namespace keel::platform {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

// A UI text: a line of glyph quads of its font per line of the text. Lines
// break at "\n" and, in wrap mode, before a word that would pass the
// rectangle's right edge (a word longer than the width breaks between
// characters). Line i (from 0) has its baseline at top - i * lineHeight *
// lineSpacing - ascent, where top follows the vertical alignment; in
// truncate mode lines that do not fit wholly in the rectangle are left out.
// Each glyph quad runs from (pen + minX, baseline + minY) to (pen + maxX,
// baseline + maxY), vertices top-left, top-right, bottom-right, bottom-left,
// in the text's colour; spaces add their advance and no quad. The mesh is
// filled again when the font's glyph texture is rebuilt.
class Text : public MaskableGraphic, public LayoutElement {
public:
    std::string typeName() const override { return "Text"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Defaults to the built-in font.
    Font* font() const { return font_.get(); }
    void setFont(Font* font);
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void setFontStyle(FontStyle style);
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor alignment);
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float spacing);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void setHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void setVerticalOverflow(VerticalWrapMode mode);
    // Kept for scenes and scripts; markup is shown as written.
    bool supportRichText = true;

    // One line's characters and width.
    struct Line {
        std::u32string chars;
        float width = 0.0f;
    };
    // The text broken into lines for a wrap width (negative: no wrapping).
    std::vector<Line> breakLines(float wrapWidth) const;

    float preferredWidth() const override;
    float preferredHeight() const override;

protected:
    void OnPopulateMesh(MeshBuilder& mesh) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float advanceOf(char32_t c) const;
    float scaledLineHeight() const;

    std::string text_;
    Handle<Font> font_{Font::builtin(Font::kBuiltinName)};
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1.0f;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    Font::TextureRebuiltEvent::ListenerId rebuildListener_ = 0;
};

}  // namespace keel::platform
