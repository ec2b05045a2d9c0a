/*
 * Drives the typing animation against a real widget in steps of 0.25 s and checks text and
 * animation flag after each step. One fixture calls typewrite directly and collects what each
 * frame leaves behind; the other starts the same effect from a Lua script. Durations are multiples
 * of the step, so a typing of 1 s must be finished on the fourth frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lua/engine_base.h"
#include "platform/lua/lua_vm.h"
#include "platform/tween/lua/tween_lua.h"
#include "platform/ui/lua/engine_ui.h"
#include "rich_text/rich_text_lua.h"
#include "rich_text/typewriter.h"
#include "support/lua_script_helpers.h"
#include "widget_fixture.h"

namespace keel::test {
namespace {

// Steps of 0.25 s; the widget's texts are recorded after every frame.
class Typewriter : public RichTextWidgetFixture {
protected:
    // The flag is stored beside each text, but in a member that is not cleared here, so a second
    // call in the same test appends to the first call's flags.
    std::vector<std::string> run(int frames) {
        std::vector<std::string> texts;
        for (int i = 0; i < frames; ++i) {
            frame();
            texts.push_back(widget.text());
            animating.push_back(widget.m_inAnimation);
        }
        return texts;
    }
    std::vector<bool> animating;
};

TEST_F(Typewriter, TypesTheEndTextAndLeavesAnimationModeWhenItIsWritten) {
    platform::Tween tween = typewrite(widget, "abcdefghij", 1.0f);
    EXPECT_TRUE(widget.m_inAnimation);
    const std::vector<std::string> texts = run(4);
    EXPECT_EQ(texts.back(), "abcdefghij");
    for (std::size_t i = 0; i + 1 < texts.size(); ++i)
        EXPECT_LT(texts[i].size(), texts[i + 1].size()) << i;
    // The flag must drop in the very frame that writes the last text. This is compared before the
    // second run, which would add four more entries.
    EXPECT_EQ(animating, (std::vector<bool>{true, true, true, false}));

    // Once the end text is written the tween writes nothing more, also when
    // it is played again.
    widget.setText("changed");
    tween.play();
    run(4);
    EXPECT_EQ(widget.text(), "changed");
}

TEST_F(Typewriter, ShorterAndEmptyEndTextsStillEndTheTyping) {
    for (const std::string& end : {std::string("Hi"), std::string()}) {
        widget.setText("Hello world");
        widget.SetAnimation(false);
        // The returned tween is dropped at once, and the typing must still run to its end.
        typewrite(widget, end, 0.5f);
        EXPECT_TRUE(widget.m_inAnimation) << end;
        run(3);
        EXPECT_EQ(widget.text(), end);
        EXPECT_FALSE(widget.m_inAnimation) << end;
    }
}

TEST_F(Typewriter, TagsAppearWhole) {
    typewrite(widget, "<b>ab</b>", 1.0f);
    for (const std::string& text : run(4)) {
        // Looking at the last '<' is enough to catch a tag cut off at the end of the text.
        const std::size_t open = text.rfind('<');
        EXPECT_TRUE(open == std::string::npos || text.find('>', open) != std::string::npos) << text;
    }
    EXPECT_EQ(widget.text(), "<b>ab</b>");
}

class TypewriterFromLua : public RichTextWidgetFixture, public LuaScriptHelpers {
protected:
    TypewriterFromLua() {
        platform::registerEngineBaseClasses(vm.classes());
        platform::registerUiBaseClasses(vm.classes());
        platform::registerTweenModule(vm);
        registerVeskRichText(vm.classes());
    }
    platform::LuaVm& scriptVm() override { return vm; }
    // As a member of the derived class it is destroyed before the fixture's widget, which scripts
    // reach through the global w.
    platform::LuaVm vm;
};

TEST_F(TypewriterFromLua, DOTextReturnsAChainableTweenAndRefusesMissingArguments) {
    setGlobal("w", widget);
    EXPECT_EQ(value("w.raycastTarget"), "true") << "a graphic to scripts";
    EXPECT_EQ(value("type(LuaUtils.DOText(w, 'abc', 0.5))"), "userdata");
    run("LuaUtils.DOText(w, 'xyz', 0.5)");
    frame();
    frame();
    EXPECT_EQ(widget.text(), "xyz");

    widget.SetAnimation(false);
    EXPECT_NE(errorOf("LuaUtils.DOText(w, nil, 0.5)"), "");
    // The flag was cleared just above, so the failing call itself set it: a missing text is
    // refused after animation mode has been entered.
    EXPECT_TRUE(widget.m_inAnimation);
    EXPECT_NE(errorOf("LuaUtils.DOText(nil, 'a', 0.5)"), "");
}

}  // namespace
}  // namespace keel::test
