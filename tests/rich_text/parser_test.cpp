/*
 * Checks how markup becomes a text, a mask, a list of tag arguments and a list of assets to load.
 * The mask has one entry for each UTF-16 unit of the parsed text, and a recognised tag puts a
 * number at the index of its "<": the last two digits are the tag's length, the digits before them
 * its kind. Tags remain in the text. The helpers reduce a parse to plain pairs that compare and
 * print easily, and a table of cases covers the tag forms.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/text/utf16.h"
#include "rich_text/vesk_rich_text_parser.h"

namespace keel {
namespace {

using P = VeskRichTextParser;
using Marks = std::vector<std::pair<int, int>>;  // index, mask entry
using Preloads = std::vector<std::pair<std::string, int>>;

// Keeps the non-zero entries with their indices, so a case lists only its tags and an empty result
// means that the markup stayed plain text.
Marks marksOf(const RichTextParse& parse) {
    Marks marks;
    for (std::size_t i = 0; i < parse.mask.size(); ++i)
        if (parse.mask[i] != 0)
            marks.emplace_back(static_cast<int>(i), parse.mask[i]);
    return marks;
}

Preloads preloadsOf(const RichTextParse& parse) {
    Preloads out;
    for (const auto& [path, kind] : parse.preload)
        out.emplace_back(path, kind);
    return out;
}

// Keeps the order in which the parser stored the arguments, which is not always the order in the
// text.
std::vector<std::pair<int, std::string>> paramsOf(const RichTextParse& parse) {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& [index, argument] : parse.params)
        out.emplace_back(index, platform::toUtf8(argument));
    return out;
}

RichTextParse parse(const std::string& markup, bool rich = true) {
    // Indices in the results count UTF-16 units of the parsed text, not bytes of the markup.
    return P::Parse(platform::toUtf16(markup), rich);
}

TEST(RichTextParser, PlainTextGetsANewlineAndNoTags) {
    const RichTextParse result = parse("ab");
    EXPECT_EQ(result.parsedText, u"ab\n");
    // The third entry belongs to the appended newline: the mask is as long as the parsed text.
    EXPECT_EQ(result.mask, (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_TRUE(result.params.empty());
    EXPECT_TRUE(result.preload.empty());
}

TEST(RichTextParser, UnderlineMarksStartAndEndWithTheirLengths) {
    const RichTextParse result = parse("<u>x</u>");
    // 20203 is kind 202 with length 3, and 20604 is kind 206 with length 4. Tags without an
    // argument store their whole text as the parameter.
    EXPECT_EQ(marksOf(result), (Marks{{0, 20203}, {4, 20604}}));
    EXPECT_EQ(paramsOf(result),
              (std::vector<std::pair<int, std::string>>{{0, "<u>"}, {4, "</u>"}}));
}

struct TagCase {
    const char* name;
    std::string markup;
    Marks marks;
    // Empty by default, so a case that omits it also asserts that nothing is to be loaded.
    Preloads preloads = {};
};

class RichTextTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(RichTextTags, AreRecognisedOrLeftAsText) {
    const TagCase& c = GetParam();
    const RichTextParse result = parse(c.markup);
    EXPECT_EQ(marksOf(result), c.marks);
    EXPECT_EQ(preloadsOf(result), c.preloads);
}

// 99 is the longest length that fits the two digits of a mask entry; the next string makes a tag
// one unit too long.
const std::string k99(99 - 7, 'a');  // "<icon=" + argument + ">" is 99 units
const std::string k100(100 - 7, 'a');

// Emotes share one mask kind, but the number decides the asset: 500 loads a prefab, 007 an image.
// A one-part ani is marked but loads nothing, as it names no preset. Digits must be ASCII and tag
// names lower case. Break tags turn into newlines before links are matched, so a link containing
// one is cut like a link over a newline. In "tooLongThenShort" the first link would run to the
// only ">", 105 units, so it stays text and the second is found at 5 + 93 = 98. A path found twice
// keeps its first kind.
INSTANTIATE_TEST_SUITE_P(
    Table, RichTextTags,
    ::testing::Values(
        TagCase{"color8", "<color=ff00ff00>", {{0, 20016}}},
        TagCase{"color16", "<color=ff00ff00AABBCCDD>", {{0, 20024}}},
        TagCase{"color7", "<color=ff00ff0>", {}}, TagCase{"color9", "<color=ff00ff001>", {}},
        TagCase{
            "emote007", "<emote=007>", {{0, 10011}}, {{"Assets/ArtRes/UI/Emote/i007.png", 10000}}},
        TagCase{
            "emote500", "<emote=500>", {{0, 10011}}, {{"Assets/Prefabs/Emote/i500.prefab", 10100}}},
        TagCase{
            "emote000", "<emote=000>", {{0, 10011}}, {{"Assets/ArtRes/UI/Emote/i000.png", 10000}}},
        TagCase{"emoteTwoDigits", "<emote=07>", {}}, TagCase{"emoteFourDigits", "<emote=0007>", {}},
        TagCase{"aniFourParts",
                "<ani=Hi&fire&30&FF0000FF>",
                {{0, 10425}},
                {{"Assets/Prefabs/TxtAni/fire.asset", 10400}}},
        TagCase{"aniOnePart", "<ani=Hi>", {{0, 10408}}},
        TagCase{"icon", "<icon=gold>", {{0, 10311}}, {{"Assets/ArtRes/UI/gold.png", 10300}}},
        TagCase{"resPath", "<res=a/b.png>", {{0, 10213}}, {{"a/b.png", 10200}}},
        TagCase{"resNotPng", "<res=a/b.jpg>", {}}, TagCase{"linkOverNewline", "<url=a\nb>", {}},
        TagCase{"linkOverBreakTag", "<url=a<r>b>", {}}, TagCase{"upperCase", "<B>x</B><U>", {}},
        TagCase{"size", "<size=30>x</size>", {{0, 21109}, {10, 21207}}},
        TagCase{"sizeArabicIndicDigits", "<size=\u0663\u0660>", {}},
        TagCase{"emoteFullWidthDigits", "<emote=\uff10\uff10\uff11>", {}},
        // A lazy argument ends at the first ">", so a bold tag in a link's
        // argument closes the link and is recognised as well.
        TagCase{"boldInsideLink", "<url=<b>x", {{0, 20108}, {5, 20703}}},
        TagCase{"tag99Units",
                "<icon=" + k99 + ">",
                {{0, 10399}},
                {{"Assets/ArtRes/UI/" + k99 + ".png", 10300}}},
        // A tag of 100 units or more does not fit the mask: it stays text,
        // and a shorter tag after it is still found.
        TagCase{"tag100Units", "<icon=" + k100 + "><b>", {{100, 20703}}},
        TagCase{"tag150Units", "<url=" + std::string(144, 'x') + ">", {}},
        TagCase{"tooLongThenShort", "<url=" + k100 + "<url=y>", {{98, 20107}}},
        TagCase{"firstKindWins",
                "<emote=001><res=Assets/ArtRes/UI/Emote/i001.png>",
                {{0, 10011}, {11, 10237}},
                {{"Assets/ArtRes/UI/Emote/i001.png", 10000}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichTextParser, BreakTagIsANewlineOnlyWithRichTextOn) {
    EXPECT_EQ(parse("a<r>b").parsedText, u"a\nb\n");
    // With rich text off, both tags stay as characters without marks or parameters, but the final
    // newline is still added.
    const RichTextParse off = parse("a<r>b<b>", false);
    EXPECT_EQ(off.parsedText, u"a<r>b<b>\n");
    EXPECT_TRUE(marksOf(off).empty());
    EXPECT_TRUE(off.params.empty());
}

TEST(RichTextParser, PreloadKeysAndArgumentsKeepTheOrderTheyWereFound) {
    // Emotes are searched before icons, so the emote at index 8 comes first, followed by the icons
    // at 0 and 19 in text order. The loading list and the parameters both follow this order.
    const RichTextParse result = parse("<icon=b><emote=002><icon=a>");
    EXPECT_EQ(preloadsOf(result), (Preloads{{"Assets/ArtRes/UI/Emote/i002.png", 10000},
                                            {"Assets/ArtRes/UI/b.png", 10300},
                                            {"Assets/ArtRes/UI/a.png", 10300}}));
    std::vector<int> order;
    for (const auto& entry : result.params)
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<int>{8, 0, 19}));
}

TEST(RichTextParser, EmoteTypes) {
    // Both ends of each range are tested: 1 to 499 give 10000 and 500 to 999 give 10100. Numbers
    // outside, including 0, give -9999.
    for (auto [n, type] : std::vector<std::pair<int, int>>{{0, -9999},
                                                           {1, 10000},
                                                           {499, 10000},
                                                           {500, 10100},
                                                           {999, 10100},
                                                           {1000, -9999},
                                                           {-5, -9999}})
        EXPECT_EQ(P::GetEmoteType(n), type) << n;
}

// Empty arguments are kept: a tag's later arguments stay in their places.
TEST(RichTextParser, SplitsArgumentsAtEveryAmpersand) {
    using Parts = std::vector<std::u16string_view>;
    // The number of parts is one more than the number of ampersands, so an empty argument gives
    // one empty part rather than none.
    for (const auto& [argument, parts] :
         std::vector<std::pair<std::u16string_view, Parts>>{{u"", {u""}},
                                                            {u"abc", {u"abc"}},
                                                            {u"a&b&c", {u"a", u"b", u"c"}},
                                                            {u"a&&c", {u"a", u"", u"c"}},
                                                            {u"&", {u"", u""}},
                                                            {u"a&", {u"a", u""}}})
        EXPECT_EQ(splitAtAmpersand(argument), parts) << platform::toUtf8(argument);
}

TEST(RichTextPaths, FormatsFillEveryPlaceholder) {
    EXPECT_EQ(VeskRichTextPaths::Format("{0}/x/{0}", "ab"), "ab/x/ab");
    // Only the exact "{0}" is replaced: another index or a missing brace is copied unchanged.
    EXPECT_EQ(VeskRichTextPaths::Format("{1}{0", "ab"), "{1}{0");
}

TEST(Utf16, RoundTripsAndReplacesMalformedInput) {
    // Characters of one, two, three and four bytes. The last needs a surrogate pair, which makes
    // five units out of four characters.
    const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    EXPECT_EQ(platform::toUtf8(platform::toUtf16(text)), text);
    EXPECT_EQ(platform::toUtf16(text).size(), 5u);
    // The first byte cannot occur in UTF-8 and the second starts a sequence that never continues;
    // each becomes one replacement character.
    EXPECT_EQ(platform::toUtf16("\xff\xc3"), u"\ufffd\ufffd");
    // A lone surrogate is replaced by the three bytes of U+FFFD, and the x after it survives.
    EXPECT_EQ(platform::toUtf8(u"\xd800x"), "\xef\xbf\xbdx");
}

}  // namespace
}  // namespace keel
