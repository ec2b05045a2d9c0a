/*
 * Turns markup into the text the layout walks, plus tables keyed by position in that text. Parse
 * builds the text, sizes the mask to match and runs ParseSingle for each entry of kPasses; each
 * pass scans the whole text for one tag shape and records its hits in the mask, the params and,
 * for tags that show an asset, the preload list. The text must not change once the mask is sized,
 * because its positions are the keys. Asset paths come from the shared static formats, read at
 * parse time.
 */
#include "rich_text/vesk_rich_text_parser.h"

#include <array>

#include "platform/text/utf16.h"

namespace keel {
namespace {

using Pattern = VeskRichTextParser::Pattern;
using Text = std::u16string_view;

// Where a match lies in the text: its length and its argument.
struct Match {
    std::size_t length = 0;  // 0: no match
    std::size_t argStart = 0;
    std::size_t argLength = 0;
};

struct Shape {
    Text prefix;
    enum class Rest { None, ThreeDigits, Lazy, LazyPng, Hex8Or16, Digits } rest;
};

// Indexed by the numeric value of Pattern, so the rows must stay in the order of that enum.
constexpr std::array<Shape, 18> kShapes{{
    {u"<emote=", Shape::Rest::ThreeDigits},
    {u"<icon=", Shape::Rest::Lazy},
    {u"<res=", Shape::Rest::LazyPng},
    {u"<ani=", Shape::Rest::Lazy},
    {u"<color=", Shape::Rest::Hex8Or16},
    {u"<url=", Shape::Rest::Lazy},
    {u"<u>", Shape::Rest::None},
    {u"</url>", Shape::Rest::None},
    {u"</color>", Shape::Rest::None},
    {u"</u>", Shape::Rest::None},
    {u"<b>", Shape::Rest::None},
    {u"</b>", Shape::Rest::None},
    {u"<i>", Shape::Rest::None},
    {u"</i>", Shape::Rest::None},
    {u"<size=", Shape::Rest::Digits},
    {u"</size>", Shape::Rest::None},
    {u"<d>", Shape::Rest::None},
    {u"</d>", Shape::Rest::None},
}};

// Only ASCII digits count: a number written with other decimal digits never
// takes effect, so such a tag stays text.
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isHex(char16_t c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Counts the accepted units starting at from; gives 0 when from is at or past the end.
std::size_t runOf(Text text, std::size_t from, bool (*accept)(char16_t)) {
    std::size_t n = 0;
    while (from + n < text.size() && accept(text[from + n]))
        ++n;
    return n;
}

// "(.+?)" followed by end: the shortest argument of at least one unit, none
// of them a newline, after which end follows. Returns the argument's length.
std::size_t lazyUntil(Text text, std::size_t from, Text end) {
    for (std::size_t j = from; j < text.size(); ++j) {
        // The j > from test forces a non-empty argument: "<icon=>" has no match, while "<icon=>>"
        // matches with the argument ">".
        if (j > from && text.substr(j).starts_with(end))
            return j - from;
        if (text[j] == u'\n')
            return 0;
    }
    return 0;
}

Match matchAt(Text text, std::size_t at, const Shape& shape) {
    if (!text.substr(at).starts_with(shape.prefix))
        return {};
    const std::size_t p = at + shape.prefix.size();
    auto closedAt = [&](std::size_t argLength, std::size_t closing) -> Match {
        // The length covers the whole tag: "<emote=012>" has a prefix of 7, an argument of 3 and a
        // closing of 1, so 11.
        return {p + argLength + closing - at, p, argLength};
    };
    switch (shape.rest) {
        case Shape::Rest::None:
            // A tag without an argument reports its own text as the argument, so it gets a params
            // entry too.
            return {shape.prefix.size(), at, shape.prefix.size()};
        case Shape::Rest::ThreeDigits:
            // Since ">" is no digit, this accepts exactly three digits; a longer run has a digit
            // at p + 3 and fails.
            if (runOf(text, p, isDigit) >= 3 && p + 3 < text.size() && text[p + 3] == u'>')
                return closedAt(3, 1);
            return {};
        case Shape::Rest::Digits: {
            const std::size_t n = runOf(text, p, isDigit);
            if (n > 0 && p + n < text.size() && text[p + n] == u'>')
                return closedAt(n, 1);
            return {};
        }
        case Shape::Rest::Hex8Or16: {
            const std::size_t n = runOf(text, p, isHex);
            // Exactly 8 or exactly 16 hex digits pass. A run of 16 fails here because the unit at
            // p + 8 is still a hex digit, and then matches below; runs of 9 to 15 fail both tests.
            if (n >= 8 && p + 8 < text.size() && text[p + 8] == u'>')
                return closedAt(8, 1);
            if (n >= 16 && p + 16 < text.size() && text[p + 16] == u'>')
                return closedAt(16, 1);
            return {};
        }
        case Shape::Rest::Lazy:
            if (const std::size_t n = lazyUntil(text, p, u">"))
                return closedAt(n, 1);
            return {};
        case Shape::Rest::LazyPng:
            // The argument keeps its ".png"; only the ">" closes.
            if (const std::size_t n = lazyUntil(text, p, u".png>"))
                return closedAt(n + 4, 1);
            return {};
    }
    return {};
}

// Keeps the kind stored first. With the default formats, "<res=Assets/ArtRes/UI/a.png>" and
// "<icon=a>" name one path, and it is listed as an icon wherever the tags stand, because the icon
// pass runs earlier.
void addPreload(RichTextParse& parse, std::string key, int kind) {
    if (!parse.preload.contains(key))
        parse.preload.set(key, kind);
}

void preloadFor(RichTextParse& parse, int baseCode, Text argument) {
    using P = VeskRichTextParser;
    using Paths = VeskRichTextPaths;
    const std::string utf8 = platform::toUtf8(argument);
    switch (baseCode) {
        case P::RICHTEXT_EMOTE_BASE: {
            // The number only picks the range; the path takes the digits as written, so "005"
            // gives "i005". Three digits keep n at 999 or below.
            int n = 0;
            for (char16_t c : argument)
                n = n * 10 + (c - u'0');
            if (n >= P::ANIM_EMOTE_IDX_BEGIN && n <= P::ANIM_EMOTE_IDX_END)
                addPreload(parse, Paths::Format(Paths::animEmotePrefabPathFormat, utf8),
                           P::RICHTEXT_ANIM_EMOTE_BASE);
            else
                addPreload(parse, Paths::Format(Paths::emotePngPathFormat, utf8),
                           P::RICHTEXT_EMOTE_BASE);
            break;
        }
        case P::RICHTEXT_RES_PATH_BASE:
            addPreload(parse, utf8, P::RICHTEXT_RES_PATH_BASE);
            break;
        case P::RICHTEXT_CICON_BASE:
            addPreload(parse, Paths::Format(Paths::cIconPngPathFormat, utf8),
                       P::RICHTEXT_CICON_BASE);
            break;
        case P::RICHTEXT_ANIMATION_BASE: {
            const auto parts = splitAtAmpersand(argument);
            // The second part names the asset. With fewer than two parts nothing is preloaded, but
            // the tag is still recorded in the mask and params.
            if (parts.size() >= 2)
                addPreload(parse,
                           Paths::Format(Paths::aniTextPathFormat, platform::toUtf8(parts[1])),
                           P::RICHTEXT_ANIMATION_BASE);
            break;
        }
        default:
            break;
    }
}

struct Pass {
    Pattern pattern;
    int baseCode;
};

// The order decides the order of the params entries, grouped by pass rather than by place in the
// text, and which kind wins for a shared asset path.
constexpr std::array<Pass, 18> kPasses{{
    {Pattern::Emote, VeskRichTextParser::RICHTEXT_EMOTE_BASE},
    {Pattern::Icon, VeskRichTextParser::RICHTEXT_CICON_BASE},
    {Pattern::ResPath, VeskRichTextParser::RICHTEXT_RES_PATH_BASE},
    {Pattern::Animation, VeskRichTextParser::RICHTEXT_ANIMATION_BASE},
    {Pattern::Color, VeskRichTextParser::RICHTEXT_COLOR_BASE},
    {Pattern::Link, VeskRichTextParser::RICHTEXT_LINK_BASE},
    {Pattern::UnderLine, VeskRichTextParser::RICHTEXT_UNDER_LINE_BASE},
    {Pattern::LinkEnd, VeskRichTextParser::RICHTEXT_LINK_END},
    {Pattern::ColorEnd, VeskRichTextParser::RICHTEXT_COLOR_END},
    {Pattern::UnderLineEnd, VeskRichTextParser::RICHTEXT_UNDER_LINE_END},
    {Pattern::Bold, VeskRichTextParser::RICHTEXT_BOLD_BASE},
    {Pattern::BoldEnd, VeskRichTextParser::RICHTEXT_BOLD_END},
    {Pattern::Italic, VeskRichTextParser::RICHTEXT_ITALIC_BASE},
    {Pattern::ItalicEnd, VeskRichTextParser::RICHTEXT_ITALIC_END},
    {Pattern::Size, VeskRichTextParser::RICHTEXT_SIZE_BASE},
    {Pattern::SizeEnd, VeskRichTextParser::RICHTEXT_SIZE_END},
    {Pattern::DeleteLine, VeskRichTextParser::RICHTEXT_DELETE_LINE_BASE},
    {Pattern::DeleteLineEnd, VeskRichTextParser::RICHTEXT_DELETE_LINE_END},
}};

}  // namespace

std::vector<std::u16string_view> splitAtAmpersand(std::u16string_view text) {
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    // Running to i == size pushes the last part as well, so the result is never empty: an empty
    // text gives one empty part.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'&') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Setting an index again replaces its argument but keeps its place in the iteration order.
void RichTextParams::set(int index, std::u16string argument) {
    if (auto it = index_.find(index); it != index_.end()) {
        entries_[it->second].second = std::move(argument);
        return;
    }
    // The size is read before the entry is appended, so it equals the new entry's position.
    index_.emplace(index, entries_.size());
    entries_.emplace_back(index, std::move(argument));
}

// The pointer leads into entries_, so a later set or clear may invalidate it.
const std::u16string* RichTextParams::find(int index) const {
    auto it = index_.find(index);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void RichTextParams::clear() {
    entries_.clear();
    index_.clear();
}

std::string VeskRichTextPaths::Format(std::string_view format, std::string_view argument) {
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        if (format.substr(i).starts_with("{0}")) {
            // The argument goes straight to the output and is not scanned again, so a "{0}" inside
            // it stays as it is.
            out += argument;
            i += 3;
        } else {
            out.push_back(format[i++]);
        }
    }
    return out;
}

int VeskRichTextParser::GetEmoteType(int emote) {
    if (emote >= ANIM_EMOTE_IDX_BEGIN && emote <= ANIM_EMOTE_IDX_END)
        return RICHTEXT_ANIM_EMOTE_BASE;
    if (emote >= EMOTE_IDX_BEGIN && emote <= EMOTE_IDX_END)
        return RICHTEXT_EMOTE_BASE;
    return RICHTEXT_UNKNOWN;
}

// Needs parse.mask to be as long as parse.parsedText already, since it writes by text position.
void VeskRichTextParser::ParseSingle(RichTextParse& parse, Pattern pattern, int baseCode) {
    const Text text = parse.parsedText;
    const Shape& shape = kShapes[static_cast<std::size_t>(pattern)];
    for (std::size_t at = 0; at < text.size();) {
        const Match match = matchAt(text, at, shape);
        // A match too long for the mask stays text; the pass looks on from
        // the next unit, as if the tag were not there.
        if (match.length == 0 || match.length > static_cast<std::size_t>(kMaxTagLength)) {
            ++at;
            continue;
        }
        const Text argument = text.substr(match.argStart, match.argLength);
        // Bases are multiples of 100, so an 11-unit emote tag stores 10011. A length of 100 would
        // give 10100, the next base, hence the limit above.
        parse.mask[at] = baseCode + static_cast<int>(match.length);
        preloadFor(parse, baseCode, argument);
        parse.params.set(static_cast<int>(at), std::u16string(argument));
        // Skipping the whole tag keeps matches of one pass from overlapping. Other passes scan the
        // text afresh and do not look at the mask.
        at += match.length;
    }
}

RichTextParse VeskRichTextParser::Parse(std::u16string_view markup, bool richText) {
    RichTextParse parse;
    std::u16string& text = parse.parsedText;
    text.reserve(markup.size() + 1);
    for (std::size_t i = 0; i < markup.size();) {
        // Three units become one, so later positions refer to the parsed text: in "a<r><b>" the
        // bold tag sits at 2, not 4. As this runs before the passes, a "<r>" inside a lazy
        // argument breaks that tag.
        if (richText && markup.substr(i).starts_with(u"<r>")) {
            text.push_back(u'\n');
            i += 3;
        } else {
            text.push_back(markup[i++]);
        }
    }
    text.push_back(u'\n');
    parse.mask.assign(text.size(), 0);
    // Plain text still gets an all-zero mask of full length, with empty params and preload.
    if (!richText)
        return parse;
    for (const Pass& pass : kPasses)
        ParseSingle(parse, pass.pattern, pass.baseCode);
    return parse;
}

}  // namespace keel
