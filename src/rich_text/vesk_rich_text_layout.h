#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/ui/mesh_builder.h"
#include "platform/ui/rect_transform.h"
#include "rich_text/rich_text_font.h"
#include "rich_text/vesk_rich_text_parser.h"

namespace keel {

class LineData;

// Converts a colour to bytes the way the layout does: clamped to 0..1, times
// 255, truncated toward zero.
platform::Color32 toColor32(const platform::Color& c);
platform::Color toColor(const platform::Color32& c);

// One quad of a line.
struct CharData {
    enum class CharType { Normal = 0, UnderWire = 1, DeleteWire = 2 };
    CharType cType = CharType::Normal;
    // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    std::array<platform::UIVertex, 4> vertices{};
};

// An underline or strike-through segment while it is open.
struct WireData {
    enum class WireType { UnderWire = 0, DeleteWire = 1 };
    WireType wireType = WireType::UnderWire;
    float beginX = 0;
    float endX = 0;
    platform::Color32 uColor{0, 0, 255, 255};
};

// One inline asset (emote, picture, icon or animated text block).
struct AssetData {
    std::string assetPath;  // for an animated block: its text, as UTF-8
    std::int32_t aType = 0;
    platform::Handle<platform::Object> obj;
    float x = 0, y = 0, width = 0, height = 0;
    std::int32_t size = 0;
    platform::Color color{0, 0, 0, 0};
};

// A clickable area.
struct LinkData {
    platform::Rect rect;
    std::u16string arg;
    bool special = false;
};

class VeskRichTextLayout;

// One laid-out line: its quads, assets and links, moved to their final place
// by OnFinish once x and y are set.
class LineData {
public:
    float x = 0, y = 0, z = 0, width = 0, height = 0;
    float charMaxHeight = 0, charMinY = 0, charMaxY = 0;
    const VeskRichTextLayout* veskRichText = nullptr;
    std::vector<CharData> charDatas;
    std::vector<AssetData> assetDatas;
    std::vector<LinkData> linkDatas;

    void AddCharData(char16_t c, const platform::CharacterInfo& metrics, float beginX, float endX,
                     platform::Color32 top, platform::Color32 bottom);
    bool AddWireData(const std::optional<WireData>& wire);
    void AddAssetData(AssetData asset, float atX);
    void AddLinkData(LinkData link, float endX);
    void OnFinish();
};

// The layout cursor of one pass.
struct CalcCharData {
    std::int32_t i = 0;
    std::int32_t blockType = 0;
    std::int32_t blockLen = 0;
    float charX = 0;
    float charW = 0;
    std::int32_t lastBlockType = -1;
    platform::Color sclr{0, 0, 0, 0};
    platform::Color eclr{0, 0, 0, 0};
    float advanceX = 0;
    float offcharX = 0;
    platform::FontStyle fontStyle = platform::FontStyle::Normal;
    std::int32_t fontSize = 0;
    bool isSpaceOrTabChar = false;
    std::optional<WireData> underWireData;
    std::optional<WireData> deleteWireData;
    std::optional<AssetData> assetData;
    std::optional<LinkData> linkData;
    LineData* linedata = nullptr;
};

// The rich-text widget's layout: its settings, the parser's results and the
// loaded assets in; lines and the preferred size out. UpdateLines walks the
// parsed text once, character by character.
class VeskRichTextLayout {
public:
    enum class HorizontalOverflow { Wrap = 0, Overflow = 1 };
    enum class VerticalOverflow { Truncate = 0, Overflow = 1 };

    // Settings.
    RichTextFont* m_Font = nullptr;
    std::int32_t m_FontSize = 50;
    float m_LineHeght = 40;
    float m_LineSpacing = 0;
    float m_OffCharX = 3;
    bool m_IsCustomWidthToNewLine = false;
    float m_CustomWidthToNewLine = 100;
    platform::Color32 m_TColor{255, 255, 255, 255};
    HorizontalOverflow m_HorizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow m_VerticalOverflow = VerticalOverflow::Truncate;
    std::int32_t m_Alignment = 0;  // upper-left 0 ... lower-right 8

    // The parser's results and the asset table (path to loaded asset).
    std::u16string m_ParsedText;
    std::vector<std::int32_t> m_StrMask;
    RichTextParams m_ParamDict;
    std::map<std::string, AssetData> m_AssetDataDict;

    // Results.
    std::deque<LineData> m_Lines;
    float m_PreferredWidth = 0;
    float m_PreferredHeight = 0;
    bool m_IsFontTextureDirty = false;

    virtual ~VeskRichTextLayout() = default;

    void UpdateLines();
    void CalcAlign();
    void FontTextureRebuilt(const platform::Font* font);

    // Glyphs of the wire segments, read by AddWireData; requested each pass.
    platform::CharacterInfo wireBlock() const;
    platform::CharacterInfo wireUnderscore() const;

protected:
    // The widget's rectangle in its local space (the pivot at the origin).
    virtual platform::Rect layoutRect() const { return rect_; }
    virtual platform::Vec2 layoutPivot() const { return pivot_; }
    // Marks the mesh for rebuilding.
    virtual void layoutChanged() {}

public:
    // For a layout used without a widget (tests, benchmarks).
    void setRect(platform::Rect rect, platform::Vec2 pivot) {
        rect_ = rect;
        pivot_ = pivot;
    }

    bool CalcColorBegin(CalcCharData& cd);
    bool CalcColorEnd(CalcCharData& cd);
    bool CalcUnderLineBegin(CalcCharData& cd);
    bool CalcUnderLineEnd(CalcCharData& cd);
    bool CalcDelLineBegin(CalcCharData& cd);
    bool CalcDelLineEnd(CalcCharData& cd);
    bool CalcLinkBegin(CalcCharData& cd);
    bool CalcLinkEnd(CalcCharData& cd);
    bool CalcBoldBegin(CalcCharData& cd);
    bool CalcBoldEnd(CalcCharData& cd);
    bool CalcItalicBegin(CalcCharData& cd);
    bool CalcItalicEnd(CalcCharData& cd);
    bool CalcFontSizeBegin(CalcCharData& cd);
    bool CalcFontSizeEnd(CalcCharData& cd);

    void CalcNormalChar(CalcCharData& cd, char16_t c, const platform::CharacterInfo& metrics);
    void CalcEmote(CalcCharData& cd, const platform::CharacterInfo& metrics);
    void CalcPic(CalcCharData& cd, const platform::CharacterInfo& metrics);
    void CalcCIcon(CalcCharData& cd, const platform::CharacterInfo& metrics);
    void CalcAnimation(CalcCharData& cd, const platform::CharacterInfo& metrics);
    bool CalcNewLine(CalcCharData& cd, std::int32_t n, float& totalWidth, float& totalHeight);

private:
    // Runs the handler of a style tag; false when the tag is refused (or is
    // no style tag).
    bool runTagHandler(CalcCharData& cd);
    void splitUnderline(CalcCharData& cd);
    void measureAsset(CalcCharData& cd, const platform::CharacterInfo& metrics,
                      const std::string& path, std::int32_t aType);
    void fallback(CalcCharData& cd, const platform::CharacterInfo& metrics);
    LineData& newLine();

    platform::Rect rect_{};
    platform::Vec2 pivot_{0.5f, 0.5f};
    std::optional<LineData> pending_;  // the line being filled, not yet in m_Lines
    platform::CharacterInfo wireBlock_, wireUnderscore_;
};

}  // namespace keel
