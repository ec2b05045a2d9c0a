#include <string>
#include <vector>

#include "platform/tween/text_steps.h"
#include "tween_fixture.h"

namespace keel::platform {
namespace {

using Texts = std::vector<std::string>;

struct StepCase {
    const char* from;
    const char* to;
    bool richText;
    double share;
    const char* expected;
};

TEST(TextStepsTest, TextsAtShares) {
    const StepCase cases[] = {
        {"", "abcd", false, 0.0, ""},
        {"", "abcd", false, 0.25, "a"},
        {"", "abcd", false, 0.5, "ab"},
        {"", "abcd", false, 1.0, "abcd"},
        {"", "abc", false, 0.5, "ab"},  // 1.5 characters round up
        {"wxyz", "ab", false, 0.5, "axyz"},
        {"wxyz", "ab", false, 1.0, "ab"},  // the end text exactly
        {"w", "abcd", false, 0.5, "ab"},
        // Tags are whole and count no character; closing tags come along.
        {"", "<b>ab</b>cd", true, 0.0, ""},
        {"", "<b>ab</b>cd", true, 0.25, "<b>a"},
        {"", "<b>ab</b>cd", true, 0.5, "<b>ab</b>"},
        {"", "<b>ab</b>cd", true, 0.75, "<b>ab</b>c"},
        {"", "<b>ab</b>cd", true, 1.0, "<b>ab</b>cd"},
        {"", "<b>ab</b>cd", false, 0.25, "<b>"},  // plain mode types tags too
        // Tags of the replaced part of the start text go with it.
        {"<i>wx</i>yz", "ab", true, 0.5, "ax</i>yz"},
        // An angle bracket without a closing one is a character.
        {"", "a<b", true, 0.67, "a<"},
        // UTF-8 sequences are never split.
        {"", "\xC3\xA9\xE2\x82\xAC!", false, 0.34, "\xC3\xA9"},
        {"", "\xC3\xA9\xE2\x82\xAC!", false, 0.67, "\xC3\xA9\xE2\x82\xAC"},
        {"", "", true, 0.5, ""},
        {"abc", "", false, 0.5, "abc"},
        {"abc", "", false, 1.0, ""},
    };
    for (const StepCase& c : cases) {
        const TextSteps steps(c.from, c.to, c.richText);
        std::string out = "old";
        steps.at(c.share, out);
        EXPECT_EQ(out, c.expected) << c.from << " -> " << c.to << " at " << c.share;
    }
}

TEST(TextStepsTest, CharacterCounts) {
    EXPECT_EQ(TextSteps::countCharacters("<color=#f00>hi</color>", true), 2u);
    EXPECT_EQ(TextSteps::countCharacters("<color=#f00>hi</color>", false), 22u);
    EXPECT_EQ(TextSteps::countCharacters("\xC3\xA9\xE2\x82\xAC", false), 2u);
    EXPECT_EQ(TextSteps::countCharacters("\xFF\xC3", false), 2u);  // stray bytes count one each
}

class TextTweenTest : public testing::TweenFixture {};

TEST_F(TextTweenTest, TypesFromTheTextAtTheStartAndEndsOnTheEndText) {
    std::string shown = "old";
    Texts written;
    int completed = 0;
    engine
        .toText([&] { return shown; },
                [&](const std::string& text) {
                    shown = text;
                    written.push_back(text);
                },
                "<b>ab</b>cd", 1.0, true)
        .setEase(Ease::Linear)
        .onComplete([&] { ++completed; });
    shown = "";  // read when the tween starts, not when it is made
    frames(5, 0.25);
    EXPECT_EQ(written, (Texts{"<b>a", "<b>ab</b>", "<b>ab</b>c", "<b>ab</b>cd"}));
    EXPECT_EQ(completed, 1);
}

TEST_F(TextTweenTest, ALongerStartTextStillEndsOnTheEndText) {
    Texts written;
    engine
        .toText([] { return std::string("0123456789"); },
                [&](const std::string& text) { written.push_back(text); }, "ab", 0.5, false)
        .setEase(Ease::Linear);
    frames(3, 0.25);
    EXPECT_EQ(written, (Texts{"a123456789", "ab"}));
}

}  // namespace
}  // namespace keel::platform
