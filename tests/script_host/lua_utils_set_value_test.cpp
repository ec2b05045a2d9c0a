#include <gtest/gtest.h>

#include <string>

#include "platform/device/device.h"
#include "platform/lua_modules/engine_fixture.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "script_host/lua_utils_lua.h"

namespace keel {
namespace {

using platform::PointerInput;

// LuaUtils next to the Engine module, and a script-built UI on an 800 x 600
// display: a slider (x 300..500), a toggle and an input field, each with a
// listener that counts its calls in `calls`.
class SetValueTest : public platform::testing::EngineFixture {
protected:
    SetValueTest() {
        saved_ = platform::Device::current();
        platform::Device::current().screenWidth = 800;
        platform::Device::current().screenHeight = 600;
        platform::registerUiComponents(platform::ComponentRegistry::shared());
        registerLuaUtils(vm.classes());
        run(R"(
            Engine.SceneObject.New('EventSystem'):AddComponent('EventSystem')
            canvas = Engine.SceneObject.New('Canvas')
            canvas:AddComponent('Canvas')
            function control(name, kind, y)
                local go = Engine.SceneObject.New(name)
                go.transform.parent = canvas.transform
                local rect = go:AddComponent('RectTransform')
                rect.sizeDelta = Engine.Vector2.New(200, 40)
                rect.anchoredPosition = Engine.Vector2.New(0, y)
                go:AddComponent('Image')
                return go:AddComponent(kind)
            end
            calls = {}
            function counter(name)
                calls[name] = 0
                return function() calls[name] = calls[name] + 1 end
            end
            slider = control('Volume', 'Slider', 0)
            toggle = control('Music', 'Toggle', 100)
            input = control('Name', 'InputField', -100)
            slider.onValueChanged:AddListener(counter('slider'))
            toggle.onValueChanged:AddListener(counter('toggle'))
            input.onValueChanged:AddListener(counter('input'))
        )");
    }
    ~SetValueTest() override { platform::Device::current() = saved_; }

    double calls(const std::string& name) { return number("return calls." + name); }

    platform::Device saved_;
};

TEST_F(SetValueTest, ASliderTakesTheValueSilentlyAndAUserChangeIsHeardAgain) {
    run("own = slider.onValueChanged LuaUtils.SetValue(slider, 0.75)");
    EXPECT_EQ(number("return slider.value"), 0.75);
    EXPECT_EQ(calls("slider"), 0);
    EXPECT_TRUE(truth("rawequal(slider.onValueChanged, own)")) << "its own event is back";

    // A press at a quarter of the slider's width, as a user would.
    platform::UiSystem& ui = platform::UiSystem::of(world);
    ui.queueInput({PointerInput::Type::Down, {350, 300}, 0});
    world.step(0.125);
    ui.queueInput({PointerInput::Type::Up, {350, 300}, 0});
    world.step(0.125);
    EXPECT_EQ(number("return slider.value"), 0.25);
    EXPECT_EQ(calls("slider"), 1);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(SetValueTest, EachFormSetsItsControlAndKeepsItsListenersForLaterChanges) {
    struct Form {
        const char* name;
        const char* setValue;
        const char* value;     // Lua expression, after SetValue
        const char* expected;  // its text
        const char* userChange;
    } const forms[] = {
        {"slider", "LuaUtils.SetValue(slider, 0.5)", "slider.value", "0.5", "slider.value = 0.25"},
        {"toggle", "LuaUtils.SetValue(toggle, true)", "toggle.isOn", "true", "toggle.isOn = false"},
        {"input", "LuaUtils.SetValue(input, 'Ada')", "input.text", "Ada", "input.text = 'Bo'"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string control = form.name;
        run(form.setValue);
        EXPECT_EQ(value(form.value), form.expected);
        EXPECT_EQ(calls(form.name), 0);
        run(control + ".onValueChanged:AddListener(counter('" + control + "After'))");
        run(form.userChange);
        EXPECT_EQ(calls(form.name), 1);
        EXPECT_EQ(calls(control + "After"), 1);
        EXPECT_EQ(number("return " + control + ".onValueChanged.listenerCount"), 2);
    }
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(SetValueTest, AListenerAddedWhileTheEventIsOutStaysWithTheControl) {
    // Setting `first` on turns `second` off, whose listener adds one to `first`.
    run(R"(
        group = canvas:AddComponent('ToggleGroup')
        group.allowSwitchOff = true
        first = control('First', 'Toggle', 200)
        second = control('Second', 'Toggle', 250)
        other = control('Other', 'Toggle', 150)
        first.group = group
        second.group = group
        second.isOn = true
        first.onValueChanged:AddListener(counter('first'))
        second.onValueChanged:AddListener(function()
            first.onValueChanged:AddListener(counter('late'))
        end)
        LuaUtils.SetValue(first, true)
    )");
    EXPECT_FALSE(truth("second.isOn")) << "the group still does its part";
    EXPECT_EQ(calls("first"), 0);
    EXPECT_EQ(number("return first.onValueChanged.listenerCount"), 2);
    const double late = calls("late");

    run("LuaUtils.SetValue(other, true)");
    EXPECT_EQ(calls("late"), late) << "the shared empty event holds no listener";

    run("first.isOn = false");
    EXPECT_EQ(calls("first"), 1);
    EXPECT_EQ(calls("late"), late + 1);
}

TEST_F(SetValueTest, ArgumentsOfNoFormAreALuaErrorAndChangeNothing) {
    for (const char* call : {"LuaUtils.SetValue(nil, 0.5)", "LuaUtils.SetValue(nil, true)",
                             "LuaUtils.SetValue(nil, 'x')", "LuaUtils.SetValue(slider, true)",
                             "LuaUtils.SetValue(slider, '0.5')", "LuaUtils.SetValue(toggle, 1)",
                             "LuaUtils.SetValue(input, 5)", "LuaUtils.SetValue(input, nil)",
                             "LuaUtils.SetValue(slider)", "LuaUtils.SetValue(slider, 0.5, 1)"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(errorOf(call), "invalid arguments to method: LuaUtils.SetValue");
    }
    EXPECT_EQ(number("return slider.value"), 0);
    EXPECT_FALSE(truth("toggle.isOn"));
    EXPECT_EQ(value("input.text"), "");
    EXPECT_EQ(calls("slider") + calls("toggle") + calls("input"), 0);
}

}  // namespace
}  // namespace keel
