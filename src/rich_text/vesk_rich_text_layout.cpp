/*
 * Turns parsed markup into positioned lines of glyph quads, underline and strike-through quads,
 * inline asset slots and link rectangles. UpdateLines walks the parsed text beside its mask: tag
 * handlers change the running state in CalcCharData, while measurers give a unit or asset its
 * width. CalcNewLine then decides whether the current line closes before that unit is added to a
 * LineData. Content is stored relative to its line until CalcAlign places the lines in the
 * widget's rect and OnFinish shifts what they hold. Wire glyphs must be fetched before a line adds
 * a wire, and layoutChanged is reported last.
 */
#include "rich_text/vesk_rich_text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/utf16.h"

namespace keel {
namespace {

using P = VeskRichTextParser;
using platform::Color;
using platform::Color32;

// NaN becomes 0 first, because clamp would pass it through and converting it to an integer is
// undefined. The product is cut, not rounded: 0.5 gives 127.5 and so 127.
std::uint8_t byteOf(float v) {
    const float clamped = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(clamped * 255.0f);
}

// Takes either letter case and gives -1 for anything else, which colorOf tests for on both digits
// before combining them.
int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// RRGGBBAA from the first 8 units; none when they are missing or not hex.
std::optional<Color> colorOf(std::u16string_view hex) {
    if (hex.size() < 8)
        return std::nullopt;
    float channels[4];
    for (int k = 0; k < 4; ++k) {
        const int hi = hexValue(hex[static_cast<std::size_t>(2 * k)]);
        const int lo = hexValue(hex[static_cast<std::size_t>(2 * k + 1)]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Two digits make one channel: "80" is 8 * 16 + 0 = 128, stored as 128 / 255, about 0.502.
        // Units after the eighth are not looked at, so a longer argument still yields its first
        // colour.
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

// A whole 32-bit integer: an optional sign and ASCII digits, nothing else.
std::optional<std::int32_t> int32Of(std::u16string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        at = 1;
    }
    // Refuses both an empty text and a lone sign.
    if (at == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < u'0' || text[at] > u'9')
            return std::nullopt;
        value = value * 10 + (text[at] - u'0');
        // The limit is one above the 32-bit maximum so that the digits of -2147483648 get through;
        // an unsigned 2147483648 is refused by the range check after the sign is applied. Testing
        // after each digit also keeps a long run of digits from overflowing the 64-bit value.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Used when a link closes, to tell whether the thing just before the closing tag was an inline
// asset rather than text.
bool isAssetBlock(std::int32_t type) {
    return type == P::RICHTEXT_EMOTE_BASE || type == P::RICHTEXT_ANIM_EMOTE_BASE ||
           type == P::RICHTEXT_RES_PATH_BASE || type == P::RICHTEXT_CICON_BASE ||
           type == P::RICHTEXT_ANIMATION_BASE;
}

platform::UIVertex vertex(float x, float y, float z, Color32 color, platform::Vec2 uv) {
    return {{x, y, z}, color, uv};
}

}  // namespace

Color32 toColor32(const Color& c) {
    return {byteOf(c.r), byteOf(c.g), byteOf(c.b), byteOf(c.a)};
}

Color toColor(const Color32& c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
            static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
}

// ---- LineData ----

void LineData::AddCharData(char16_t c, const platform::CharacterInfo& m, float beginX, float endX,
                           Color32 top, Color32 bottom) {
    // Glyph extents are relative to the baseline, so the line keeps the lowest and highest seen
    // and derives its text height from them. With minY -6 and maxY 18 the text height is 24, and
    // the line grows only if it was lower than that.
    charMinY = std::min(charMinY, static_cast<float>(m.minY));
    charMaxY = std::max(charMaxY, static_cast<float>(m.maxY));
    charMaxHeight = std::max(charMaxHeight, charMaxY - charMinY);
    height = std::max(height, charMaxHeight);
    // A newline contributes its metrics but no quad. When more text follows, CalcNewLine has
    // already switched lines, so those metrics count for the line after the break.
    if (c == u'\n')
        return;
    // Corners run top left, top right, bottom right, bottom left, with y still measured from the
    // baseline. The top pair takes one colour and the bottom pair the other, which is what shows a
    // two-colour tag as a vertical gradient.
    const auto maxY = static_cast<float>(m.maxY);
    const auto minY = static_cast<float>(m.minY);
    CharData quad;
    quad.vertices = {vertex(beginX, maxY, z, top, m.uvTopLeft),
                     vertex(endX, maxY, z, top, m.uvTopRight),
                     vertex(endX, minY, z, bottom, m.uvBottomRight),
                     vertex(beginX, minY, z, bottom, m.uvBottomLeft)};
    charDatas.push_back(quad);
}

// Returns whether a quad was really added; splitUnderline needs this to choose where the next
// piece starts. A wire that has covered nothing can end before it begins, since its end has the
// character spacing taken off, and is dropped here.
bool LineData::AddWireData(const std::optional<WireData>& wire) {
    if (!wire || wire->beginX > wire->endX)
        return false;
    // Both glyphs come from the layout through the back pointer that newLine sets, so a line made
    // any other way must set it before adding wires.
    const platform::CharacterInfo underscore = veskRichText->wireUnderscore();
    const platform::CharacterInfo block = veskRichText->wireBlock();
    const auto t = static_cast<float>(underscore.maxY - underscore.minY);
    // The wire is drawn with the inside of the block glyph: moving each texture edge in by a
    // quarter keeps sampling off the glyph's border. Edges at 0.2 and 0.6 become 0.3 and 0.5.
    const float du = (block.uvTopRight.x - block.uvTopLeft.x) / 4.0f;
    const float dv = (block.uvTopLeft.y - block.uvBottomLeft.y) / 4.0f;
    const Color32 c = wire->uColor;
    CharData quad;
    quad.cType = wire->wireType == WireData::WireType::UnderWire ? CharData::CharType::UnderWire
                                                                 : CharData::CharType::DeleteWire;
    quad.vertices = {
        vertex(wire->beginX, t, z, c, {block.uvTopLeft.x + du, block.uvTopLeft.y - dv}),
        vertex(wire->endX, t, z, c, {block.uvTopRight.x - du, block.uvTopRight.y - dv}),
        vertex(wire->endX, 0, z, c, {block.uvBottomRight.x - du, block.uvBottomRight.y + dv}),
        vertex(wire->beginX, 0, z, c, {block.uvBottomLeft.x + du, block.uvBottomLeft.y + dv})};
    charDatas.push_back(quad);
    return true;
}

// The asset's x is only its left edge within the line for now; OnFinish turns it into a centre. A
// tall asset raises the line height but leaves the text height alone, so strike-through still
// follows the glyphs.
void LineData::AddAssetData(AssetData asset, float atX) {
    asset.x = atX;
    height = std::max(height, asset.height);
    assetDatas.push_back(std::move(asset));
}

void LineData::AddLinkData(LinkData link, float endX) {
    link.rect.width = endX - link.rect.x;
    linkDatas.push_back(std::move(link));
}

// Moves the content from line coordinates to widget coordinates. The offsets are added in place,
// so it must run once per line, after x, y and the final height are set.
void LineData::OnFinish() {
    // y is the top of the line and grows upwards, so content is placed up from this bottom edge.
    const float bottom = y - height;
    for (CharData& quad : charDatas) {
        float dy = bottom;
        // Lifts the baseline so that the deepest descender rests on the bottom edge. With y 0,
        // height 30 and charMinY -6 the baseline is at -24 and the descender reaches -30.
        // Underlines keep the plain bottom, and strike-through goes up by half the text height.
        if (quad.cType == CharData::CharType::Normal)
            dy = bottom + std::fabs(charMinY);
        else if (quad.cType == CharData::CharType::DeleteWire)
            dy = bottom + charMaxHeight / 2.0f;
        for (platform::UIVertex& v : quad.vertices) {
            v.position.x += x;
            v.position.y += dy;
        }
    }
    for (AssetData& asset : assetDatas) {
        // Assets are placed by their centre: line x 5, offset 10 and width 40 give 5 + 10 + 20 =
        // 35.
        asset.x = x + asset.x + asset.width / 2.0f;
        asset.y = bottom + asset.height / 2.0f;
    }
    for (LinkData& link : linkDatas) {
        const float xMin = x + link.rect.x;
        const float xMax = x + link.rect.xMax();
        // A link that ended on an asset is clickable over the full line height; a text link covers
        // only the height of the glyphs.
        const float yMax = bottom + (link.special ? height : charMaxHeight);
        link.rect = {xMin, bottom, xMax - xMin, yMax - bottom};
    }
}

// ---- the pass ----

platform::CharacterInfo VeskRichTextLayout::wireBlock() const {
    return wireBlock_;
}
platform::CharacterInfo VeskRichTextLayout::wireUnderscore() const {
    return wireUnderscore_;
}

// Replaces the pending line in place, which destroys the previous one, so CalcNewLine must move a
// finished line into m_Lines before calling this. Starting at m_LineHeght makes that value the
// minimum height of a line.
LineData& VeskRichTextLayout::newLine() {
    pending_.emplace();
    pending_->veskRichText = this;
    pending_->height = m_LineHeght;
    return *pending_;
}

// Rebuilds all lines from scratch. Without a font it stops early, leaving no lines and a preferred
// size of zero.
void VeskRichTextLayout::UpdateLines() {
    m_Lines.clear();
    pending_.reset();
    m_PreferredWidth = 0;
    m_PreferredHeight = 0;
    if (!m_Font)
        return;
    float totalWidth = 0;
    float totalHeight = 0;
    const auto n = static_cast<std::int32_t>(m_ParsedText.size());
    // The block and underscore glyphs supply the texture area and the thickness of wires. They are
    // fetched at the base font size, so size tags do not change how thick a wire is.
    m_Font->RequestCharactersInTexture(u"\u2587_", m_FontSize, platform::FontStyle::Normal);
    wireBlock_ = m_Font->GetCharacterInfo(u'\u2587', m_FontSize, platform::FontStyle::Normal);
    wireUnderscore_ = m_Font->GetCharacterInfo(u'_', m_FontSize, platform::FontStyle::Normal);

    CalcCharData cd;
    cd.fontSize = m_FontSize;
    cd.fontStyle = platform::FontStyle::Normal;
    cd.sclr = cd.eclr = toColor(m_TColor);
    cd.lastBlockType = -1;
    if (n >= 1) {
        cd.linedata = &newLine();
        for (cd.i = 0; cd.i < n; ++cd.i) {
            // A mask entry packs a block type in its hundreds and the block length in the rest:
            // 308 means type 300, length 8. Units beyond the end of the mask count as ordinary
            // text.
            const std::int32_t entry = static_cast<std::size_t>(cd.i) < m_StrMask.size()
                                           ? m_StrMask[static_cast<std::size_t>(cd.i)]
                                           : 0;
            cd.blockType = entry / 100 * 100;
            cd.blockLen = entry - cd.blockType;
            if (runTagHandler(cd)) {
                cd.lastBlockType = cd.blockType;
                // Skips the rest of the tag, leaving the last step to the loop: a block of 8 at
                // index 5 moves to 12, and the loop goes on at 13.
                cd.i += cd.blockLen - 1;
                continue;
            }
            const char16_t c = m_ParsedText[static_cast<std::size_t>(cd.i)];
            m_Font->RequestCharactersInTexture(std::u16string_view(&c, 1), cd.fontSize,
                                               cd.fontStyle);
            const platform::CharacterInfo metrics =
                m_Font->GetCharacterInfo(c, cd.fontSize, cd.fontStyle);
            switch (cd.blockType) {
                case P::RICHTEXT_EMOTE_BASE:
                    CalcEmote(cd, metrics);
                    break;
                case P::RICHTEXT_RES_PATH_BASE:
                    CalcPic(cd, metrics);
                    break;
                case P::RICHTEXT_CICON_BASE:
                    CalcCIcon(cd, metrics);
                    break;
                case P::RICHTEXT_ANIMATION_BASE:
                    CalcAnimation(cd, metrics);
                    break;
                default:
                    CalcNormalChar(cd, c, metrics);
                    break;
            }
            // The advance includes the spacing after the unit. Code that needs the visible end of
            // a line or wire takes one m_OffCharX off again.
            cd.advanceX = cd.charW + m_OffCharX;
            cd.offcharX = m_OffCharX;
            totalWidth += cd.advanceX;
            // Runs before the unit is stored, so a unit that causes a wrap lands on the new line
            // at x 0. A true result means the text was cut off, and layout stops.
            if (CalcNewLine(cd, n, totalWidth, totalHeight))
                break;
            if (cd.assetData) {
                cd.linedata->AddAssetData(std::move(*cd.assetData), cd.charX);
                cd.assetData.reset();
                // The asset stands for its whole tag; the blocks are at least one unit long.
                cd.i += std::max(cd.blockLen, 1) - 1;
                cd.lastBlockType = cd.blockType;
            } else if (cd.isSpaceOrTabChar) {
                // Spaces and tabs move the pen but add no quad or glyph metrics, so a line holding
                // only these keeps its starting height.
                cd.lastBlockType = 0;
            } else {
                cd.linedata->AddCharData(c, metrics, cd.charX + static_cast<float>(metrics.minX),
                                         cd.charX + static_cast<float>(metrics.maxX),
                                         toColor32(cd.sclr), toColor32(cd.eclr));
                cd.lastBlockType = 0;
            }
            cd.charX += cd.charW + cd.offcharX;
        }
    }
    // Only lines closed by CalcNewLine are in m_Lines; a line still pending is discarded here.
    pending_.reset();
    // Each closed line added a spacing after itself, so the last one is removed: two lines of 20
    // with spacing 5 sum to 50 and give 45.
    m_PreferredHeight = std::max(totalHeight - m_LineSpacing, 0.0f);
    // Alignment needs the preferred height from the line above, and has to finish before
    // layoutChanged reports that the lines are ready.
    CalcAlign();
    layoutChanged();
}

// True means the tag was consumed and its whole block is skipped. False sends the unit on to the
// measurers, which is the route for plain text and asset blocks, and also for a tag whose handler
// refused it, whose first unit is then laid out as a character.
bool VeskRichTextLayout::runTagHandler(CalcCharData& cd) {
    switch (cd.blockType) {
        case P::RICHTEXT_COLOR_BASE:
            return CalcColorBegin(cd);
        case P::RICHTEXT_COLOR_END:
            return CalcColorEnd(cd);
        case P::RICHTEXT_UNDER_LINE_BASE:
            return CalcUnderLineBegin(cd);
        case P::RICHTEXT_UNDER_LINE_END:
            return CalcUnderLineEnd(cd);
        case P::RICHTEXT_DELETE_LINE_BASE:
            return CalcDelLineBegin(cd);
        case P::RICHTEXT_DELETE_LINE_END:
            return CalcDelLineEnd(cd);
        case P::RICHTEXT_LINK_BASE:
            return CalcLinkBegin(cd);
        case P::RICHTEXT_LINK_END:
            return CalcLinkEnd(cd);
        case P::RICHTEXT_BOLD_BASE:
            return CalcBoldBegin(cd);
        case P::RICHTEXT_BOLD_END:
            return CalcBoldEnd(cd);
        case P::RICHTEXT_ITALIC_BASE:
            return CalcItalicBegin(cd);
        case P::RICHTEXT_ITALIC_END:
            return CalcItalicEnd(cd);
        case P::RICHTEXT_SIZE_BASE:
            return CalcFontSizeBegin(cd);
        case P::RICHTEXT_SIZE_END:
            return CalcFontSizeEnd(cd);
        default:
            return false;
    }
}

// ---- tag handlers ----

void VeskRichTextLayout::splitUnderline(CalcCharData& cd) {
    if (!cd.underWireData)
        return;
    // A wire has one colour, so a colour change closes the current piece and opens another. With
    // glyphs 10 wide and spacing 2, a change after one glyph has charX 12: the first piece ends at
    // 10 and the next starts at 10, leaving no gap. If nothing was drawn yet, the next piece
    // starts at charX itself.
    cd.underWireData->endX = cd.charX - m_OffCharX;
    const bool added = cd.linedata->AddWireData(cd.underWireData);
    WireData next;
    next.wireType = WireData::WireType::UnderWire;
    next.beginX = added ? cd.charX - m_OffCharX : cd.charX;
    next.uColor = toColor32(cd.sclr);
    cd.underWireData = next;
}

bool VeskRichTextLayout::CalcColorBegin(CalcCharData& cd) {
    const std::u16string* argument = m_ParamDict.find(cd.i);
    if (!argument)
        return false;
    const std::u16string_view hex = *argument;
    const std::optional<Color> top = colorOf(hex);
    // Sixteen hex digits in a morph block hold the top colour, then the bottom one; other blocks
    // use one colour for both.
    const std::optional<Color> bottom =
        cd.blockLen == P::FIXED_LEN_COLOR_MORPH_BLOCK && hex.size() >= 16 ? colorOf(hex.substr(8))
                                                                          : top;
    // An unreadable top colour keeps the current one, and an unreadable bottom colour copies the
    // top. The tag still counts as handled, so its text is not shown.
    cd.sclr = top.value_or(cd.sclr);
    cd.eclr = bottom.value_or(cd.sclr);
    splitUnderline(cd);
    return true;
}

bool VeskRichTextLayout::CalcColorEnd(CalcCharData& cd) {
    // Colours do not nest: closing one returns to the widget's text colour, not to an enclosing
    // tag's colour.
    cd.sclr = cd.eclr = toColor(m_TColor);
    splitUnderline(cd);
    return true;
}

bool VeskRichTextLayout::CalcUnderLineBegin(CalcCharData& cd) {
    WireData wire;
    wire.wireType = WireData::WireType::UnderWire;
    wire.beginX = cd.charX;
    wire.uColor = toColor32(cd.sclr);
    cd.underWireData = wire;
    return true;
}

bool VeskRichTextLayout::CalcUnderLineEnd(CalcCharData& cd) {
    if (!cd.underWireData)
        return false;
    cd.underWireData->endX = cd.charX - m_OffCharX;
    cd.linedata->AddWireData(cd.underWireData);
    cd.underWireData.reset();
    return true;
}

bool VeskRichTextLayout::CalcDelLineBegin(CalcCharData& cd) {
    WireData wire;
    wire.wireType = WireData::WireType::DeleteWire;
    wire.beginX = cd.charX;
    // Strike-through takes the widget's text colour and is not split by colour tags, unlike
    // underlines.
    wire.uColor = m_TColor;
    cd.deleteWireData = wire;
    return true;
}

bool VeskRichTextLayout::CalcDelLineEnd(CalcCharData& cd) {
    if (!cd.deleteWireData)
        return false;
    cd.deleteWireData->endX = cd.charX - m_OffCharX;
    cd.linedata->AddWireData(cd.deleteWireData);
    cd.deleteWireData.reset();
    return true;
}

bool VeskRichTextLayout::CalcLinkBegin(CalcCharData& cd) {
    const std::u16string* argument = m_ParamDict.find(cd.i);
    if (!argument)
        return false;
    LinkData link;
    link.arg = *argument;
    link.rect.x = cd.charX;
    cd.linkData = std::move(link);
    return true;
}

bool VeskRichTextLayout::CalcLinkEnd(CalcCharData& cd) {
    if (!cd.linkData)
        return false;
    // Only the item directly before the closing tag counts, because lastBlockType is replaced
    // after each unit or handled tag. An asset followed by a letter gives a text-height link.
    cd.linkData->special = isAssetBlock(cd.lastBlockType);
    cd.linedata->AddLinkData(std::move(*cd.linkData), cd.charX - m_OffCharX);
    cd.linkData.reset();
    // Closing a link also ends any colour still in force, even one opened before the link.
    cd.sclr = cd.eclr = toColor(m_TColor);
    return true;
}

bool VeskRichTextLayout::CalcBoldBegin(CalcCharData& cd) {
    cd.fontStyle = cd.fontStyle == platform::FontStyle::Italic ? platform::FontStyle::BoldAndItalic
                                                               : platform::FontStyle::Bold;
    return true;
}

bool VeskRichTextLayout::CalcBoldEnd(CalcCharData& cd) {
    // Removes only the bold part, so text that is also italic stays italic.
    const bool italic = cd.fontStyle == platform::FontStyle::Italic ||
                        cd.fontStyle == platform::FontStyle::BoldAndItalic;
    cd.fontStyle = italic ? platform::FontStyle::Italic : platform::FontStyle::Normal;
    return true;
}

bool VeskRichTextLayout::CalcItalicBegin(CalcCharData& cd) {
    cd.fontStyle = cd.fontStyle == platform::FontStyle::Bold ? platform::FontStyle::BoldAndItalic
                                                             : platform::FontStyle::Italic;
    return true;
}

bool VeskRichTextLayout::CalcItalicEnd(CalcCharData& cd) {
    const bool bold = cd.fontStyle == platform::FontStyle::Bold ||
                      cd.fontStyle == platform::FontStyle::BoldAndItalic;
    cd.fontStyle = bold ? platform::FontStyle::Bold : platform::FontStyle::Normal;
    return true;
}

bool VeskRichTextLayout::CalcFontSizeBegin(CalcCharData& cd) {
    const std::u16string* argument = m_ParamDict.find(cd.i);
    if (!argument)
        return false;
    const std::optional<std::int32_t> size = int32Of(*argument);
    // An unreadable size leaves the font size unchanged and refuses the tag.
    if (!size)
        return false;
    cd.fontSize = *size;
    return true;
}

bool VeskRichTextLayout::CalcFontSizeEnd(CalcCharData& cd) {
    cd.fontSize = m_FontSize;
    return true;
}

// ---- measurers ----

void VeskRichTextLayout::CalcNormalChar(CalcCharData& cd, char16_t c,
                                        const platform::CharacterInfo& metrics) {
    cd.isSpaceOrTabChar = c == u' ' || c == u'\t';
    cd.charW = static_cast<float>(metrics.advance);
}

void VeskRichTextLayout::fallback(CalcCharData& cd, const platform::CharacterInfo& metrics) {
    // Treats the unit as an ordinary visible character. Clearing assetData matters because
    // UpdateLines decides by it whether to add an asset or a glyph.
    cd.charW = static_cast<float>(metrics.advance);
    cd.isSpaceOrTabChar = false;
    cd.assetData.reset();
}

void VeskRichTextLayout::measureAsset(CalcCharData& cd, const platform::CharacterInfo& metrics,
                                      const std::string& path, std::int32_t aType) {
    // Sizes come only from entries already in m_AssetDataDict, keyed by the full path; nothing is
    // loaded here. An asset without an entry is laid out as a character instead.
    const auto found = m_AssetDataDict.find(path);
    if (found == m_AssetDataDict.end()) {
        fallback(cd, metrics);
        return;
    }
    AssetData asset;
    asset.assetPath = path;
    asset.aType = aType;
    asset.obj = found->second.obj;
    asset.width = found->second.width;
    asset.height = found->second.height;
    cd.charW = asset.width;
    cd.isSpaceOrTabChar = false;
    cd.assetData = std::move(asset);
}

void VeskRichTextLayout::CalcEmote(CalcCharData& cd, const platform::CharacterInfo& metrics) {
    const std::u16string* argument = m_ParamDict.find(cd.i);
    const std::optional<std::int32_t> n = argument ? int32Of(*argument) : std::nullopt;
    if (!n) {
        fallback(cd, metrics);
        return;
    }
    // The path is built from the argument as written, not from the parsed number, so "007" keeps
    // its zeros. The number only selects between the animated and the still kind.
    const std::string digits = platform::toUtf8(*argument);
    if (P::GetEmoteType(*n) == P::RICHTEXT_ANIM_EMOTE_BASE)
        measureAsset(
            cd, metrics,
            VeskRichTextPaths::Format(VeskRichTextPaths::animEmotePrefabPathFormat, digits),
            P::RICHTEXT_ANIM_EMOTE_BASE);
    else
        measureAsset(cd, metrics,
                     VeskRichTextPaths::Format(VeskRichTextPaths::emotePngPathFormat, digits),
                     P::RICHTEXT_EMOTE_BASE);
}

void VeskRichTextLayout::CalcPic(CalcCharData& cd, const platform::CharacterInfo& metrics) {
    const std::u16string* argument = m_ParamDict.find(cd.i);
    if (!argument) {
        fallback(cd, metrics);
        return;
    }
    measureAsset(cd, metrics, platform::toUtf8(*argument), P::RICHTEXT_RES_PATH_BASE);
}

void VeskRichTextLayout::CalcCIcon(CalcCharData& cd, const platform::CharacterInfo& metrics) {
    const std::u16string* argument = m_ParamDict.find(cd.i);
    if (!argument) {
        fallback(cd, metrics);
        return;
    }
    measureAsset(cd, metrics,
                 VeskRichTextPaths::Format(VeskRichTextPaths::cIconPngPathFormat,
                                           platform::toUtf8(*argument)),
                 P::RICHTEXT_CICON_BASE);
}

void VeskRichTextLayout::CalcAnimation(CalcCharData& cd, const platform::CharacterInfo& metrics) {
    const std::u16string* argument = m_ParamDict.find(cd.i);
    if (!argument) {
        fallback(cd, metrics);
        return;
    }
    // The argument reads as text, preset, size and colour joined by ampersands, as in
    // "Hi&3&24&FF0000FF"; all but the text may be left out. The parts are views into the stored
    // argument and stay valid only while it does.
    const std::vector<std::u16string_view> parts = splitAtAmpersand(*argument);
    const std::u16string_view text = parts[0];
    std::int32_t size = m_FontSize;
    if (parts.size() >= 3)
        size = int32Of(parts[2]).value_or(m_FontSize);

    m_Font->RequestCharactersInTexture(text, size, platform::FontStyle::Normal);
    // The extents start at 0, so the baseline is always inside the measured height: minY -4 and
    // maxY 18 give 22. The width is the plain sum of advances, without the extra character
    // spacing.
    float width = 0, low = 0, high = 0;
    for (char16_t unit : text) {
        const platform::CharacterInfo g =
            m_Font->GetCharacterInfo(unit, size, platform::FontStyle::Normal);
        width += static_cast<float>(g.advance);
        low = std::min(low, static_cast<float>(g.minY));
        high = std::max(high, static_cast<float>(g.maxY));
    }
    AssetData asset;
    asset.assetPath = platform::toUtf8(text);
    asset.aType = P::RICHTEXT_ANIMATION_BASE;
    asset.width = width;
    asset.height = high - low;
    asset.size = size;
    if (parts.size() >= 2) {
        const auto preset = m_AssetDataDict.find(VeskRichTextPaths::Format(
            VeskRichTextPaths::aniTextPathFormat, platform::toUtf8(parts[1])));
        // An unknown preset leaves obj unset, but the text still takes up its measured space.
        if (preset != m_AssetDataDict.end())
            asset.obj = preset->second.obj;
    }
    // A colour part that is short or not hexadecimal falls back to the text colour.
    asset.color =
        (parts.size() >= 4 ? colorOf(parts[3]) : std::nullopt).value_or(toColor(m_TColor));
    cd.charW = width;
    cd.isSpaceOrTabChar = false;
    cd.assetData = std::move(asset);
}

// ---- lines ----

bool VeskRichTextLayout::CalcNewLine(CalcCharData& cd, std::int32_t n, float& totalWidth,
                                     float& totalHeight) {
    // Closes the line on a newline or when the width is used up. The result is true only when
    // truncation ends the pass; closing a line normally still returns false.
    const char16_t c = m_ParsedText[static_cast<std::size_t>(cd.i)];
    const float wrapWidth = m_IsCustomWidthToNewLine ? m_CustomWidthToNewLine : layoutRect().width;
    // The total already includes the current unit, and its trailing spacing is left out of the
    // test. Reaching the width exactly also wraps: with glyphs 10 wide, no spacing and a limit of
    // 30, the third glyph moves down.
    const bool wraps =
        m_HorizontalOverflow == HorizontalOverflow::Wrap && totalWidth - m_OffCharX >= wrapWidth;
    if (!wraps && c != u'\n')
        return false;

    LineData& line = *cd.linedata;
    // Takes off the unit that caused the break and the spacing before it. Two glyphs of 10 with
    // spacing 2 and a zero-width newline total 26, and 26 - 2 - 2 = 22. The floor of 0 covers a
    // line broken at its first unit.
    line.width = cd.i == n - 1 ? totalWidth : std::max(totalWidth - cd.advanceX - m_OffCharX, 0.0f);
    const float endX = cd.charX - m_OffCharX;
    // Open wires and links are closed on this line and reopened for the next with the same colour
    // or argument, so one tag can span several lines.
    if (cd.underWireData) {
        cd.underWireData->endX = endX;
        line.AddWireData(cd.underWireData);
        WireData next;
        next.uColor = cd.underWireData->uColor;
        cd.underWireData = next;
    }
    if (cd.deleteWireData) {
        cd.deleteWireData->endX = endX;
        line.AddWireData(cd.deleteWireData);
        WireData next;
        next.wireType = WireData::WireType::DeleteWire;
        next.uColor = cd.deleteWireData->uColor;
        cd.deleteWireData = next;
    }
    if (cd.linkData) {
        LinkData next;
        // The argument is copied before the link is moved into the line, since the move may empty
        // it.
        next.arg = cd.linkData->arg;
        line.AddLinkData(std::move(*cd.linkData), endX);
        cd.linkData = std::move(next);
    }
    totalHeight += line.height;
    // A line that would pass the bottom of the rect is never stored, so the text ends at the last
    // line that fits whole.
    if (m_VerticalOverflow == VerticalOverflow::Truncate && totalHeight > layoutRect().height)
        return true;
    totalHeight += m_LineSpacing;
    m_PreferredWidth = std::max(m_PreferredWidth, line.width);
    cd.charX = 0;
    if (c == u'\n') {
        // A newline takes no room on the new line, so its width and spacing are cleared before
        // UpdateLines advances charX. A wrapping unit instead already occupies its own advance
        // there.
        totalWidth = 0;
        cd.offcharX = 0;
        cd.charW = 0;
    } else {
        totalWidth = cd.advanceX;
    }
    m_Lines.push_back(std::move(line));
    // The old pointer refers to the moved-from pending line. It goes to the stored line, then on
    // to a fresh one if text remains.
    cd.linedata = &m_Lines.back();
    if (cd.i < n - 1)
        cd.linedata = &newLine();
    return false;
}

void VeskRichTextLayout::CalcAlign() {
    const platform::Rect r = layoutRect();
    const platform::Vec2 pivot = layoutPivot();
    const float w = r.width;
    const float h = r.height;
    const float top = (1.0f - pivot.y) * h;
    const float preferred = m_PreferredHeight;
    float y = top;
    // The anchor 0..8 reads as a 3 by 3 grid: row top, middle, bottom and column left, centre,
    // right. So 5 is row 1, column 2.
    const int row = m_Alignment / 3;
    const int column = m_Alignment % 3;
    if (row == 1)
        y = std::min(top, top - (h - preferred) / 2.0f);
    else if (row == 2)
        y = std::min(top, top - (h - preferred));
    for (LineData& line : m_Lines) {
        float x = -pivot.x * w;
        if (column == 1)
            x = (w - line.width) / 2.0f - pivot.x * w;
        else if (column == 2)
            x = (w - line.width) - pivot.x * w;
        line.x = x;
        line.y = y;
        line.OnFinish();
        y -= line.height + m_LineSpacing;
    }
}

// Only raises a flag, and only if the rebuilt font is the one that owns this font's texture; no
// layout is done inside the call.
void VeskRichTextLayout::FontTextureRebuilt(const platform::Font* font) {
    if (m_Font && font && font == m_Font->textureOwner())
        m_IsFontTextureDirty = true;
}

}  // namespace keel
