/*
 * Runs Lua snippets against the UI scaling components, the input stub and the binding component,
 * and checks what the scripts see together with what changed on the C++ side. The fixture
 * registers the classes, places components on scene objects and publishes them as Lua globals, so
 * a test can drive a component from a script and then read the same object directly. Error texts
 * are compared in full, so rewording a message in the binding layer breaks these tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "aspect_fixture.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/lua_vm.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/lua_script_helpers.h"
#include "ui_adapt/position_components.h"
#include "ui_adapt/scale_components.h"
#include "ui_adapt/size_components.h"
#include "ui_adapt/small_ui_pieces.h"
#include "ui_adapt/ui_adapt_lua.h"

namespace keel::test {
namespace {

using platform::SceneObject;
using platform::Vec3;

// The classes registered in a VM the way the script host does, under a root
// on a wider display (rx 2, ry 1.5).
class UiAdaptLua : public AspectFixture, public LuaScriptHelpers {
protected:
    void SetUp() override {
        AspectFixture::SetUp();
        display(1600, 900);
        platform::registerEngineBaseClasses(vm.classes());
        // The braced list deduces a single element type, so a registration function with another
        // signature cannot join it.
        for (auto fn : {&registerUWPInput, &registerUIButtonScale2, &registerUIPositionScale,
                        &registerUISizeScale, &registerUIButtonScale, &registerUIBgScale,
                        &registerUIBgScale2, &registerUIBinding})
            fn(vm.classes());
        addRoot();
        // The position and the size below are set before their scaling components are added, so
        // they are the starting values that the expected results build on.
        item.transform().localPosition = {30, -60, 7};
        setGlobal("position", item.addComponent<UIPositionScale>());
        setGlobal("button2", item.addComponent<UIButtonScale2>());
        setGlobal("button", item.addComponent<UIButtonScale>());
        setGlobal("bg", item.addComponent<UIBgScale>());
        setGlobal("bg2", item.addComponent<UIBgScale2>());
        sized.addComponent<platform::RectTransform>().setSizeDelta({100, 60});
        setGlobal("size", sized.addComponent<UISizeScale>());
        // In scripts, label is the text component and not the scene object that carries it.
        setGlobal("label", label.addComponent<platform::Text>());
        setGlobal("binding", binding);
        // This frame comes last so it sees the whole setup; the tests rely on the size component
        // having refreshed exactly once by now.
        frame();
    }

    platform::LuaVm& scriptVm() override { return vm; }

    // Member initialisers run before SetUp, so the child objects and the binding component exist
    // before any class is registered.
    platform::LuaVm vm;
    SceneObject& item = child("item");
    SceneObject& sized = child("sized");
    SceneObject& label = child("label");
    UIBinding& binding = child("binding").addComponent<UIBinding>();
};

TEST_F(UiAdaptLua, OpenInputDoesNothingAndTakesExactlyTwoArguments) {
    EXPECT_TRUE(truth("getmetatable(UWPInput) == nil"));
    // select('#') also counts nil results, so 0 means the call returns nothing at all, not even
    // nil.
    EXPECT_EQ(number("return select('#', UWPInput.OpenInput(label, 12))"), 0);
    EXPECT_EQ(number("return select('#', UWPInput.OpenInput(nil, 3.7))"), 0);
    EXPECT_EQ(errorOf("UWPInput.OpenInput(label)"), "no overload for method takes '1' arguments");
    EXPECT_EQ(errorOf("UWPInput.OpenInput(label, 1, 2)"),
              "no overload for method takes '3' arguments");
    EXPECT_NE(errorOf("UWPInput.OpenInput('label', 1)"), "<no error>");
    EXPECT_NE(errorOf("UWPInput.OpenInput(bg, 1)"), "<no error>") << "a text component only";
}

TEST_F(UiAdaptLua, RefreshPicksItsFormByTheArgumentCount) {
    UISizeScale& s = *sized.getComponent<UISizeScale>();
    ASSERT_EQ(s.refreshTimes(), 1u);
    run("size:Refresh()");
    EXPECT_EQ(s.refreshTimes(), 2u);
    run("size:Refresh(2)");
    EXPECT_EQ(s.m_ratio, 2.0f);
    EXPECT_EQ(s.refreshTimes(), 3u);
    // 100 × (4/3)² on the wider display.
    EXPECT_FLOAT_EQ(platform::RectTransform::of(sized)->sizeDelta().x, 177.77779f);
    // Both rejected calls must leave the refresh count at 3.
    EXPECT_EQ(errorOf("size:Refresh(1, 2)"), "invalid arguments to method: UISizeScale.Refresh");
    EXPECT_EQ(errorOf("size:Refresh('x')"), "invalid arguments to method: UISizeScale.Refresh");
    EXPECT_EQ(s.refreshTimes(), 3u);
}

TEST_F(UiAdaptLua, SetRatioAndResetPositionFromScripts) {
    run("position:SetRatio(0)");
    EXPECT_EQ(item.transform().localPosition, (Vec3{30, -60, 7}));
    run("position:SetRatio(1) position:ResetPosition()");
    // With ratio 1, x becomes 30 × 4/3 = 40, where 4/3 is rx 2 over ry 1.5; ratio 0 above left the
    // position untouched.
    EXPECT_FLOAT_EQ(item.transform().localPosition.x, 40.0f);
    EXPECT_EQ(item.getComponent<UIPositionScale>()->ratio, 1.0f);
    EXPECT_EQ(item.getComponent<UIPositionScale>()->refreshTimes(), 1u);
    run("button2:SetRatio(0.5) button2:ResetPosition() button:ResetPosition()");
    // The colon passes the component itself as the first argument, so an empty list is reported as
    // 1 and a single extra value as 2.
    EXPECT_EQ(errorOf("position:SetRatio()"), "no overload for method takes '1' arguments");
    EXPECT_EQ(errorOf("button:ResetPosition(1)"), "no overload for method takes '2' arguments");
    EXPECT_TRUE(truth("button.SetRatio == nil")) << "UIButtonScale has ResetPosition only";
}

TEST_F(UiAdaptLua, ComponentsCompareAsEngineObjectsAndReachTheirObject) {
    setGlobal("again", *item.getComponent<UIBgScale>());
    // The same component published under a second name must compare equal, while two components on
    // one object must not.
    EXPECT_TRUE(truth("bg == again and bg ~= bg2"));
    EXPECT_EQ(value("bg.gameObject"), "item");
    EXPECT_EQ(value("bg2"), "item (UIBgScale2)");
    EXPECT_TRUE(truth("getmetatable(bg) == UIBgScale and getmetatable(size) == UISizeScale"));
}

TEST_F(UiAdaptLua, BindingHandsOutItsArraysThemselves) {
    binding.bindings->assign({&item, item.getComponent<UIBgScale>(), nullptr});
    binding.texts->assign({label.getComponent<platform::Text>()});
    // rawequal bypasses any __eq metamethod, so both calls must return the very same Lua value.
    EXPECT_TRUE(truth("rawequal(binding:getBindings(), binding:getBindings())"));
    EXPECT_TRUE(truth("rawequal(binding:getTexts(), binding:getTexts())"));
    EXPECT_EQ(number("return binding:getBindings().Length"), 3);
    EXPECT_EQ(value("binding:getBindings()[0]"), "item");
    EXPECT_TRUE(truth("binding:getBindings()[1] == bg"));
    EXPECT_EQ(value("binding:getBindings()[2]"), "nil");
    EXPECT_TRUE(truth("binding:getTexts()[0] == label"));
    // Indices start at 0, so with length 3 the last valid one is 2.
    EXPECT_EQ(errorOf("return binding:getBindings()[3]"), "array index 3 out of range (length 3)");

    // Slot 2 held null; the script's write must show up in the C++ array, which a copy would not
    // allow.
    run("binding:getBindings()[2] = label");
    EXPECT_EQ(binding.bindings->at(2), label.getComponent<platform::Text>()) << "the same array";
    EXPECT_EQ(errorOf("binding:getTexts()[0] = bg"),
              "an array of texts takes text components only");
    EXPECT_EQ(errorOf("binding:getBindings(1)"), "no overload for method takes '2' arguments");

    SceneObject& fresh = child("fresh");
    setGlobal("empty", fresh.addComponent<UIBinding>());
    // Arrays that were never filled must still be indexable objects of length 0, since reading
    // Length from nil would raise an error.
    EXPECT_EQ(number("return empty:getBindings().Length + empty:getTexts().Length"), 0);
}

}  // namespace
}  // namespace keel::test
