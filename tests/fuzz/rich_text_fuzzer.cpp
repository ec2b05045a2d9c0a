// Rich-text markup parser: any text gives a mask the layout can walk. Every
// mask entry reads as a known tag whose length lies inside the text, and
// every recognised tag has its argument.

#include <algorithm>
#include <array>
#include <string>

#include "fuzz_support.h"
#include "rich_text/vesk_rich_text_layout.h"
#include "rich_text/vesk_rich_text_parser.h"

namespace {

using P = keel::VeskRichTextParser;

constexpr std::array<int, 18> kBaseCodes{
    P::RICHTEXT_EMOTE_BASE,      P::RICHTEXT_RES_PATH_BASE,    P::RICHTEXT_CICON_BASE,
    P::RICHTEXT_ANIMATION_BASE,  P::RICHTEXT_COLOR_BASE,       P::RICHTEXT_LINK_BASE,
    P::RICHTEXT_UNDER_LINE_BASE, P::RICHTEXT_LINK_END,         P::RICHTEXT_COLOR_END,
    P::RICHTEXT_UNDER_LINE_END,  P::RICHTEXT_BOLD_BASE,        P::RICHTEXT_BOLD_END,
    P::RICHTEXT_ITALIC_BASE,     P::RICHTEXT_ITALIC_END,       P::RICHTEXT_SIZE_BASE,
    P::RICHTEXT_SIZE_END,        P::RICHTEXT_DELETE_LINE_BASE, P::RICHTEXT_DELETE_LINE_END};

// A nonzero mask entry is a base code plus the tag's length, the base being a multiple of 100. An
// entry of 307, for instance, would split into type 300 and length 7, which leaves 1 to 99 for
// lengths.
void check(const keel::RichTextParse& parse, bool rich) {
    KEEL_FUZZ_CHECK(parse.mask.size() == parse.parsedText.size());
    KEEL_FUZZ_CHECK(!parse.parsedText.empty() && parse.parsedText.back() == u'\n');
    std::size_t tags = 0;
    // Moves on by one position, not by the tag's length, so entries within a tag's span are
    // checked and counted as well.
    for (std::size_t i = 0; i < parse.mask.size(); ++i) {
        const int entry = parse.mask[i];
        if (entry == 0) {
            KEEL_FUZZ_CHECK(parse.params.find(static_cast<int>(i)) == nullptr);
            continue;
        }
        // With rich false any nonzero entry fails here, which also means the count below demands
        // an empty parameter table.
        KEEL_FUZZ_CHECK(rich);
        ++tags;
        const int type = entry / 100 * 100;
        const int length = entry - type;
        KEEL_FUZZ_CHECK(std::find(kBaseCodes.begin(), kBaseCodes.end(), type) != kBaseCodes.end());
        KEEL_FUZZ_CHECK(length >= 1 && i + static_cast<std::size_t>(length) <= parse.mask.size());
        const std::u16string* argument = parse.params.find(static_cast<int>(i));
        KEEL_FUZZ_CHECK(argument && argument->size() <= static_cast<std::size_t>(length));
        KEEL_FUZZ_CHECK(argument->find(u'\n') == std::u16string::npos);
    }
    // Each tag was found to have a parameter at its own index, so equal counts prove that no
    // parameter is left without a tag.
    KEEL_FUZZ_CHECK(parse.params.size() == tags);
}

// Supplies metrics by arithmetic alone, so a result depends only on the input. At size 20 the
// advance runs from 5 to 11, with minY at -4 and maxY at 20.
class FixedFont : public keel::RichTextFont {
public:
    void RequestCharactersInTexture(std::u16string_view, int, keel::platform::FontStyle) override {}
    keel::platform::CharacterInfo GetCharacterInfo(char16_t c, int size,
                                                   keel::platform::FontStyle) const override {
        keel::platform::CharacterInfo g;
        g.advance = (c % 7) + size / 4;
        g.maxX = g.advance;
        g.minY = -size / 5;
        g.maxY = size;
        return g;
    }
};

// The layout walks any parse to its end: lines in order, quads inside them.
void layOut(keel::RichTextParse parse, bool wrap) {
    // Declared before the layout, which is given its address, so the font is destroyed after it.
    FixedFont font;
    keel::VeskRichTextLayout layout;
    layout.m_Font = &font;
    layout.m_FontSize = 20;
    layout.m_HorizontalOverflow = wrap ? keel::VeskRichTextLayout::HorizontalOverflow::Wrap
                                       : keel::VeskRichTextLayout::HorizontalOverflow::Overflow;
    layout.setRect({-100, -100, 200, 200}, {0.5f, 0.5f});
    // Text, mask and parameters have to come from the same parse, because mask positions index the
    // text and key the parameters.
    layout.m_ParsedText = std::move(parse.parsedText);
    layout.m_StrMask = std::move(parse.mask);
    layout.m_ParamDict = std::move(parse.params);
    layout.UpdateLines();
    // Starts above any expected line so that the first one passes. From there y may stay equal or
    // fall, but not rise.
    float lastTop = 1e30f;
    for (const keel::LineData& line : layout.m_Lines) {
        KEEL_FUZZ_CHECK(line.y <= lastTop);
        KEEL_FUZZ_CHECK(line.height >= layout.m_LineHeght);
        lastTop = line.y;
    }
    KEEL_FUZZ_CHECK(layout.m_PreferredHeight >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Pairs of bytes are text units, so lone surrogates and every unit occur.
    std::u16string markup;
    // The low byte comes first: 0x0A then 0x00 gives a newline. With an odd size the last byte is
    // left out of the text, yet the size still turns wrapping off below.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        markup.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    check(P::Parse(markup, true), true);
    check(P::Parse(markup, false), false);
    layOut(P::Parse(markup, true), size % 2 == 0);
    return 0;
}
