/*
 * Presses and drags UI controls with the fixture's pointer and checks the events they raise, then
 * builds controls from JSON documents. The control tests add listeners that count or collect, act,
 * and compare the result exactly, so an extra notification fails as surely as a missing one. In
 * the document tests the component registry turns fields into property values, while the scene
 * builder makes the object tree and connects references between objects. Faulty fields and
 * references end as log lines and leave the component in place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_components.h"
#include "ui_fixture.h"

namespace keel::platform::testing {
namespace {

// The pointer position that hits a control placed at offset 0. A control at offset x is hit at kX
// + x.
constexpr float kX = 400.0f, kY = 300.0f;

class Controls : public UiFixture {
protected:
    // Places the box at vertical offset 0, so that kY hits it, and adds the control to the object
    // that box() made.
    template <class T>
    T& control(const std::string& name, float x, float w = 100, float h = 40) {
        return box(name, x, 0, w, h).addComponent<T>();
    }
    // Press and release fall on the same point, so the control there sees a complete click.
    void click(float x, float y = kY) {
        down(x, y);
        up(x, y);
    }
};

TEST_F(Controls, ButtonRaisesOnClickWhileInteractable) {
    auto& button = control<Button>("Button", 0);
    int clicks = 0;
    const auto id = button.onClick->addListener([&] { ++clicks; });
    click(kX);
    EXPECT_EQ(clicks, 1);
    button.setInteractable(false);
    click(kX);
    EXPECT_EQ(clicks, 1);
    // Interactable is restored before the listener is removed, so the last click can go uncounted
    // only because of the removal.
    button.setInteractable(true);
    button.onClick->removeListener(id);
    click(kX);
    EXPECT_EQ(clicks, 1) << "removed";
}

TEST_F(Controls, AListenerThatThrowsIsLoggedAndTheOthersRun) {
    CapturingLogSink log;
    auto& button = control<Button>("Button", 0);
    int clicks = 0;
    // The throwing listener is added first: if its exception ended the round, the counter behind
    // it would stay at 0.
    button.onClick->addListener([] { throw std::runtime_error("boom"); });
    button.onClick->addListener([&] { ++clicks; });
    click(kX);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.contains("UI event listener failed: boom"));
}

TEST_F(Controls, ToggleReportsEveryChangeAndGroupsKeepOneOn) {
    auto& a = control<Toggle>("A", -200);
    auto& b = control<Toggle>("B", 200);
    std::vector<std::string> changes;
    a.onValueChanged->addListener([&](bool on) { changes.push_back(on ? "A on" : "A off"); });
    b.onValueChanged->addListener([&](bool on) { changes.push_back(on ? "B on" : "B off"); });

    click(kX - 200);
    click(kX - 200);
    EXPECT_EQ(changes, (std::vector<std::string>{"A on", "A off"}));
    changes.clear();
    // Turns A on silently, which is the starting state for the group steps below.
    a.setIsOnWithoutNotify(true);
    EXPECT_TRUE(a.isOn());
    EXPECT_TRUE(changes.empty());

    auto& group = world.createObject("Group").addComponent<ToggleGroup>();
    // Joining the group raises no event while only A is on. The click on B then reports two
    // changes, and their order is part of the check: A goes off before B reports on.
    a.setGroup(&group);
    b.setGroup(&group);
    click(kX + 200);
    EXPECT_EQ(changes, (std::vector<std::string>{"A off", "B on"}));
    EXPECT_FALSE(a.isOn());
    changes.clear();
    click(kX + 200);
    EXPECT_TRUE(b.isOn()) << "the last one on stays on";
    EXPECT_TRUE(changes.empty());
    // The same click that had no effect a moment ago now turns B off and leaves the group with
    // none on.
    group.allowSwitchOff = true;
    click(kX + 200);
    EXPECT_EQ(changes, (std::vector<std::string>{"B off"}));
}

TEST_F(Controls, SliderKeepsItsValueInRangeAndReportsOnlyChanges) {
    auto& slider = control<Slider>("Slider", 0, 200, 20);
    std::vector<float> values;
    slider.onValueChanged->addListener([&](float v) { values.push_back(v); });
    slider.setMaxValue(10);
    slider.setWholeNumbers(true);
    // Of these calls only two report: 3.6 rounds to 4, the second 4 is no change, and 25 is
    // clamped to 10. Widening the range down to -5 leaves the value at 10, so that is silent too.
    slider.setValue(3.6f);
    slider.setValue(4.0f);
    slider.setValue(25.0f);
    slider.setMinValue(-5);
    EXPECT_EQ(values, (std::vector<float>{4.0f, 10.0f}));
    // The value stands at the upper end of the new range: (10 + 5) / 15 = 1.
    EXPECT_EQ(slider.normalizedValue(), 1.0f);

    values.clear();
    // The rectangle runs from x -100 to 100: a press at 3/4 and a drag to 1/4.
    down(kX + 50, kY);
    move(kX - 50, kY);
    up(kX - 50, kY);
    // The range from -5 to 10 spans 15: 0.75 of it gives 6.25, rounded to 6, and 0.25 gives -1.25,
    // rounded to -1. The release adds no report.
    EXPECT_EQ(values, (std::vector<float>{6.0f, -1.0f}));
}

TEST_F(Controls, SwappingInAnEmptyEventSetsAValueWithoutTheControlsListeners) {
    auto& slider = control<Slider>("Slider", 0, 200, 20);
    int calls = 0;
    slider.onValueChanged->addListener([&](float) { ++calls; });
    // Holding the control's own event here keeps it and its listeners alive while another one
    // takes its place. It has to be taken before replace(), as it is what gets put back
    // afterwards.
    const auto own = slider.onValueChanged.shared();
    slider.onValueChanged.replace(std::make_shared<SliderEvent>());
    slider.setValue(0.5f);
    slider.onValueChanged.replace(own);
    EXPECT_EQ(slider.value(), 0.5f);
    EXPECT_EQ(calls, 0);
    slider.setValue(0.25f);
    EXPECT_EQ(calls, 1) << "the control's own event is back";
}

TEST_F(Controls, InputFieldReportsTextAndEndsTheEditWhenDeselected) {
    auto& field = control<InputField>("Field", -200);
    auto& shown = world.createObject("Shown", canvasObject).addComponent<Text>();
    field.textComponent = &shown;
    std::vector<std::string> changes, ends;
    field.onValueChanged->addListener([&](std::string t) { changes.push_back(t); });
    field.onEndEdit->addListener([&](std::string t) { ends.push_back(t); });

    field.setCharacterLimit(4);
    // C3 A9 is one letter in UTF-8, so the limit counts characters and not bytes: the four that
    // remain take five bytes. In such literals a hex digit right after the escape would be read as
    // part of it; the l is not one.
    field.setText("h\xC3\xA9llo");
    EXPECT_EQ(field.text(), "h\xC3\xA9ll") << "cut after four characters";
    EXPECT_EQ(shown.text(), field.text());
    field.type("x");
    EXPECT_EQ(changes.size(), 1u) << "typing needs focus";

    click(kX - 200);
    EXPECT_TRUE(field.isFocused());
    // A limit of 0 means no limit. With 4 still set, the '!' would be one character too many.
    field.setCharacterLimit(0);
    field.type("!");
    EXPECT_EQ(field.text(), "h\xC3\xA9ll!");
    click(kX + 300);  // a press on nothing clears the selection
    EXPECT_FALSE(field.isFocused());
    // The edit ends once, with the final text. The two changes counted below are the setText call
    // and the typed '!'.
    EXPECT_EQ(ends, std::vector<std::string>{"h\xC3\xA9ll!"});
    EXPECT_EQ(changes.size(), 2u);
}

// The registry member lets a test make a single component straight from its fields, with no scene
// builder and no object tree.
class UiScenes : public UiFixture {
protected:
    UiScenes() { registerUiComponents(registry); }
    ComponentRegistry registry;
};

// Fields name other objects by path: '/Panel' is the document's root object even though it is hung
// under the canvas, 'Mark' is a child of the toggle's own object, and '.' is the object itself.
// Mark is listed after the toggle that names it, so a reference can be connected only once its
// object exists.
TEST_F(UiScenes, DocumentsHoldTheControlsWithTheirFields) {
    const Json tree = Json::parse(R"({"name": "Panel", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [300, 200], "anchoredPosition": [10, 0]}},
        {"type": "Image", "fields": {"color": [1, 0, 0], "raycastTarget": false}},
        {"type": "ToggleGroup", "fields": {"allowSwitchOff": true}}],
      "children": [
        {"name": "Label", "components": [{"type": "RectTransform"},
            {"type": "Text", "fields": {"text": "Hi", "font": "Arial.ttf", "fontSize": 30,
                                        "alignment": 4, "horizontalOverflow": 1}}]},
        {"name": "Check", "components": [{"type": "RectTransform"},
            {"type": "Toggle", "fields": {"isOn": true, "group": "/Panel", "graphic": "Mark"}}],
         "children": [{"name": "Mark", "components": [{"type": "Image"}]}]},
        {"name": "Volume", "components": [{"type": "RectTransform"}, {"type": "Image"},
            {"type": "Slider", "fields": {"minValue": 1, "maxValue": 5, "wholeNumbers": true,
                                          "value": 2.6, "targetGraphic": "."}}]},
        {"name": "Name", "components": [{"type": "RectTransform"},
            {"type": "InputField", "fields": {"text": "abc", "textComponent": "/Panel/Label",
                                              "characterLimit": 8}}]},
        {"name": "Ok", "components": [{"type": "Button", "fields": {"interactable": false}}]}
      ]})");
    SceneBuilder builder(world);
    // The builder uses the shared registry: add the UI types there too.
    registerUiComponents(ComponentRegistry::shared());
    SceneObject* panel = builder.instantiate(tree, canvasObject);
    ASSERT_NE(panel, nullptr);

    EXPECT_EQ(RectTransform::of(*panel)->size(), (Vec2{300, 200}));
    EXPECT_EQ(panel->transform().localPosition.x, 10.0f);
    EXPECT_FALSE(panel->getComponent<Image>()->raycastTarget);
    // The document gives three numbers, and the missing alpha becomes 1.
    EXPECT_EQ(panel->getComponent<Image>()->color(), (Color{1, 0, 0, 1}));

    Text* label = panel->findChild("Label")->getComponent<Text>();
    EXPECT_EQ(label->text(), "abc") << "the input field shows its text there";
    EXPECT_EQ(label->fontSize(), 30);
    // Enumerations are written as integers in the document: 4 is MiddleCenter, and the 1 checked
    // next is Overflow.
    EXPECT_EQ(label->alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(label->horizontalOverflow(), HorizontalWrapMode::Overflow);

    Toggle* check = panel->findChild("Check")->getComponent<Toggle>();
    EXPECT_TRUE(check->isOn());
    EXPECT_EQ(check->group(), panel->getComponent<ToggleGroup>());
    EXPECT_EQ(check->graphic.get(), panel->findChild("Check/Mark")->getComponent<Graphic>());

    Slider* volume = panel->findChild("Volume")->getComponent<Slider>();
    // 2.6 lies within 1 to 5 and is rounded to 3 because the slider takes whole numbers.
    EXPECT_EQ(volume->value(), 3.0f);
    EXPECT_EQ(volume->targetGraphic.get(), panel->findChild("Volume")->getComponent<Graphic>());
    EXPECT_EQ(panel->findChild("Name")->getComponent<InputField>()->text(), "abc");
    EXPECT_FALSE(panel->findChild("Ok")->getComponent<Button>()->interactable());
}

// A bad field costs only itself: the component is still made, and one log line names the field,
// the type and the reason.
TEST_F(UiScenes, BadFieldsAreLoggedAndSkipped) {
    CapturingLogSink log;
    const struct {
        const char* type;
        const char* fields;
        const char* line;
    } cases[] = {
        {"Text", R"({"fontSize": "big"})",
         "field 'fontSize' of 'Text' not set: an integer is needed"},
        {"Text", R"({"alignment": 9})",
         "field 'alignment' of 'Text' not set: the integer is out of range 0..8"},
        {"Text", R"({"font": "Comic.ttf"})",
         "field 'font' of 'Text' not set: no built-in font 'Comic.ttf'"},
        {"Slider", R"({"value": 1e300})",
         "field 'value' of 'Slider' not set: the number is beyond a float"},
        {"RectTransform", R"({"pivot": [1]})",
         "field 'pivot' of 'RectTransform' not set: a list of two numbers is needed"},
        {"Image", R"({"sprite": "bg"})",
         "field 'sprite' of 'Image' not set: 'bg' has no bundle to come from"},
        {"Canvas", R"({"sortingOrder": 1.5})",
         "field 'sortingOrder' of 'Canvas' not set: an integer is needed"},
    };
    // The sink keeps the lines of earlier cases, so each expected line has to differ from the
    // rest, or an old one could satisfy a later check.
    for (const auto& c : cases) {
        auto component = registry.make(c.type, Json::parse(c.fields));
        EXPECT_NE(component, nullptr);
        EXPECT_TRUE(log.contains(c.line)) << c.type << " " << c.fields;
    }
}

// An unknown path leaves the reference null and the object is still built. The log line names the
// component, the field and the path, which is enough to find the place in the document.
TEST_F(UiScenes, AReferenceToNoObjectIsAnErrorLineAndNone) {
    CapturingLogSink log;
    // Both document tests register into the shared registry, so that each can run alone.
    // Registering the same types twice therefore has to work.
    registerUiComponents(ComponentRegistry::shared());
    const Json tree = Json::parse(R"({"name": "T", "components": [{"type": "RectTransform"},
        {"type": "Toggle", "fields": {"graphic": "Missing", "group": "/Elsewhere"}}]})");
    SceneObject* t = SceneBuilder(world).instantiate(tree, canvasObject);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(log.contains("Toggle.graphic: no object at 'Missing'"));
    EXPECT_TRUE(log.contains("Toggle.group: no object at '/Elsewhere'"));
    EXPECT_EQ(t->getComponent<Toggle>()->group(), nullptr);
}

}  // namespace
}  // namespace keel::platform::testing
