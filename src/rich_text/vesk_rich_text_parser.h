#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/containers/ordered_map.h"

namespace keel {

// The arguments of the recognised tags by the index where each tag starts, in
// the order the tags were found.
class RichTextParams {
public:
    using Entry = std::pair<int, std::u16string>;

    void set(int index, std::u16string argument);
    const std::u16string* find(int index) const;
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    void clear();

private:
    std::vector<Entry> entries_;
    std::unordered_map<int, std::size_t> index_;
};

// What one parse produces: the text the layout walks (tags left in), one mask
// entry per text unit (a tag's base code plus its length where the tag
// starts, else 0), the tags' arguments, and every asset path the text shows
// with the kind of asset (first kind named wins).
struct RichTextParse {
    std::u16string parsedText;
    std::vector<std::int32_t> mask;
    RichTextParams params;
    platform::OrderedMap<int> preload;
};

// The asset path formats shared by every rich text; "{0}" takes the
// argument. Scripts may read and replace them.
struct VeskRichTextPaths {
    static inline std::string emotePngPathFormat = "Assets/ArtRes/UI/Emote/i{0}.png";
    static inline std::string animEmotePrefabPathFormat = "Assets/Prefabs/Emote/i{0}.prefab";
    static inline std::string cIconPngPathFormat = "Assets/ArtRes/UI/{0}.png";
    static inline std::string aniTextPathFormat = "Assets/Prefabs/TxtAni/{0}.asset";

    // format with every "{0}" replaced by argument.
    static std::string Format(std::string_view format, std::string_view argument);
};

// Turns rich-text markup into the parsed text and its tables. Stateless.
class VeskRichTextParser {
public:
    static constexpr int RICHTEXT_EMOTE_BASE = 10000;
    static constexpr int RICHTEXT_ANIM_EMOTE_BASE = 10100;
    static constexpr int RICHTEXT_RES_PATH_BASE = 10200;
    static constexpr int RICHTEXT_CICON_BASE = 10300;
    static constexpr int RICHTEXT_ANIMATION_BASE = 10400;
    static constexpr int RICHTEXT_COLOR_BASE = 20000;
    static constexpr int RICHTEXT_LINK_BASE = 20100;
    static constexpr int RICHTEXT_UNDER_LINE_BASE = 20200;
    static constexpr int RICHTEXT_LINK_END = 20300;
    static constexpr int RICHTEXT_COLOR_END = 20400;
    static constexpr int RICHTEXT_UNDER_LINE_END = 20600;
    static constexpr int RICHTEXT_BOLD_BASE = 20700;
    static constexpr int RICHTEXT_BOLD_END = 20800;
    static constexpr int RICHTEXT_ITALIC_BASE = 20900;
    static constexpr int RICHTEXT_ITALIC_END = 21000;
    static constexpr int RICHTEXT_SIZE_BASE = 21100;
    static constexpr int RICHTEXT_SIZE_END = 21200;
    static constexpr int RICHTEXT_DELETE_LINE_BASE = 21300;
    static constexpr int RICHTEXT_DELETE_LINE_END = 21400;
    static constexpr int RICHTEXT_UNKNOWN = -9999;

    static constexpr int FIXED_LEN_COLOR_BLOCK = 16;
    static constexpr int FIXED_LEN_COLOR_MORPH_BLOCK = 24;
    static constexpr int EMOTE_IDX_BEGIN = 1, EMOTE_IDX_END = 499;
    static constexpr int ANIM_EMOTE_IDX_BEGIN = 500, ANIM_EMOTE_IDX_END = 999;

    // A mask entry holds a tag's length in its last two decimal digits, so a
    // tag must be shorter than this; a longer match is left as text.
    static constexpr int kMaxTagLength = 99;

    // The eighteen tag shapes, in the order the passes run.
    enum class Pattern {
        Emote,         // <emote=(\d{3})>
        Icon,          // <icon=(.+?)>
        ResPath,       // <res=(.+?\.png)>
        Animation,     // <ani=(.+?)>
        Color,         // <color=([0-9a-fA-F]{8}|[0-9a-fA-F]{16})>
        Link,          // <url=(.+?)>
        UnderLine,     // <u>
        LinkEnd,       // </url>
        ColorEnd,      // </color>
        UnderLineEnd,  // </u>
        Bold,          // <b>
        BoldEnd,       // </b>
        Italic,        // <i>
        ItalicEnd,     // </i>
        Size,          // <size=(\d+)>
        SizeEnd,       // </size>
        DeleteLine,    // <d>
        DeleteLineEnd  // </d>
    };

    // The markup with a newline appended and, with rich text on, every "<r>"
    // made a newline and every tag recognised.
    static RichTextParse Parse(std::u16string_view markup, bool richText);
    // One pattern pass over parse.parsedText, adding its matches to the tables.
    static void ParseSingle(RichTextParse& parse, Pattern pattern, int baseCode);
    // 10100 for 500 to 999, 10000 for 1 to 499, -9999 for anything else.
    static int GetEmoteType(int emote);
};

// The arguments of a tag that takes several, split at each '&' (empty ones
// kept): "a&&b" gives "a", "", "b". The parts view text.
std::vector<std::u16string_view> splitAtAmpersand(std::u16string_view text);

}  // namespace keel
