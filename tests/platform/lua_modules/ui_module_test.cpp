/*
 * Checks the UI as scripts use it: controls, their events, layout, enumerations, the selection and
 * mesh effects. The fixture sets up an 800 x 600 display, an event system and a canvas, and
 * defines a Lua function that builds a control at a given offset from the centre. Tests attach Lua
 * listeners, then send pointer input through the UI system or set values from a script, and read
 * the outcome in Lua or from the C++ components. Input is only queued at first; a world step
 * delivers it, so effects of a click are checked after stepping.
 */
#include <functional>
#include <memory>
#include <string>

#include "engine_fixture.h"
#include "platform/device/device.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/controls.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"

namespace keel::platform {
namespace {

// Scripts build a small UI on an 800 x 600 display: a canvas, an event
// system and controls made with AddComponent.
class UiModule : public testing::EngineFixture {
protected:
    UiModule() {
        // The device is shared by the whole process, so it is copied before the display size is
        // changed and put back in the destructor.
        saved_ = Device::current();
        Device::current().screenWidth = 800;
        Device::current().screenHeight = 600;
        registerUiComponents(ComponentRegistry::shared());
        // control makes a 100 x 40 object under the canvas, x units from its centre, and returns
        // the new component and its rectangle. The Image is added before the requested component,
        // so an effect such as Outline finds a graphic on its object.
        run(R"(
            Engine.SceneObject.New('EventSystem'):AddComponent('EventSystem')
            canvas = Engine.SceneObject.New('Canvas')
            canvas:AddComponent('Canvas')
            function control(name, kind, x)
                local go = Engine.SceneObject.New(name)
                go.transform.parent = canvas.transform
                local rect = go:AddComponent('RectTransform')
                rect.sizeDelta = Engine.Vector2.New(100, 40)
                rect.anchoredPosition = Engine.Vector2.New(x, 0)
                go:AddComponent('Image')
                return go:AddComponent(kind), rect
            end
        )");
    }
    ~UiModule() override { Device::current() = saved_; }

    // Presses and releases at x units from the centre of the display, the same measure that
    // control uses: click(-250) points at 150, inside a control that covers 100 to 200. The press
    // and the release each get a step, so they arrive in different frames.
    void click(float x) {
        UiSystem& ui = UiSystem::of(world);
        ui.queueInput({PointerInput::Type::Down, {400 + x, 300}, 0});
        world.step(0.125);
        ui.queueInput({PointerInput::Type::Up, {400 + x, 300}, 0});
        world.step(0.125);
    }

    Device saved_;
};

TEST_F(UiModule, ButtonClicksReachLuaListenersUntilRemoved) {
    // count is a named global because RemoveListener needs the same function value that
    // AddListener was given.
    run(R"(
        button = control('Ok', 'Button', 0)
        clicks = 0
        function count() clicks = clicks + 1 end
        button.onClick:AddListener(count)
    )");
    EXPECT_TRUE(truth("getmetatable(button) == Engine.UI.Button"));
    click(0);
    EXPECT_EQ(number("return clicks"), 1);
    EXPECT_EQ(number("return button.onClick.listenerCount"), 1);
    run("button.onClick:RemoveListener(count)");
    click(0);
    EXPECT_EQ(number("return clicks"), 1);
    // This adds the listener again and raises the event once without a pointer, so clicks goes
    // from 1 to 2.
    run("button.onClick:AddListener(count) button.onClick:Invoke()");
    EXPECT_EQ(number("return clicks"), 2) << "scripts can raise the event themselves";
    run("button.interactable = false");
    // The listener is still attached, so a count that stays at 2 shows that the button itself
    // ignores the click.
    click(0);
    EXPECT_EQ(number("return clicks"), 2);
    EXPECT_EQ(errorOf("button.onClick:AddListener(nil)"), "AddListener needs a function");
}

TEST_F(UiModule, AListenerErrorIsLoggedAndTheFrameGoesOn) {
    // The failing listener is added first, so after reaches 1 only if the error doesn't stop the
    // listeners behind it.
    run(R"(
        button = control('Ok', 'Button', 0)
        after = 0
        button.onClick:AddListener(function() error('listener broke') end)
        button.onClick:AddListener(function() after = after + 1 end)
    )");
    click(0);
    EXPECT_EQ(number("return after"), 1);
    bool logged = false;
    // Searches for part of each line, because Lua puts the position in front of an error's text.
    for (const auto& line : log.lines())
        logged |= line.text.find("listener broke") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(UiModule, ValueControlsReportTheirValuesToLua) {
    // All listeners write to one list, so it shows the order of the events as well as their
    // values. The slider's limits are set before its listener is added, so only the change of
    // value is noted: 3.6 becomes 4 with whole numbers.
    run(R"(
        got = {}
        local function note(v) got[#got + 1] = tostring(v) end
        toggle = control('Check', 'Toggle', -250)
        toggle.onValueChanged:AddListener(note)
        slider = control('Volume', 'Slider', 0)
        slider.maxValue = 10
        slider.wholeNumbers = true
        slider.onValueChanged:AddListener(note)
        field = control('Name', 'InputField', 250)
        field.onValueChanged:AddListener(note)
        field.onEndEdit:AddListener(function(t) got[#got + 1] = 'end ' .. t end)
        toggle.isOn = true
        slider.value = 3.6
        field.text = 'abc'
    )");
    EXPECT_EQ(text("return table.concat(got, ',')"), "true,4,abc");
    // The toggle was switched on by the script, so the click switches it off and adds false.
    click(-250);
    EXPECT_EQ(text("return table.concat(got, ',')"), "true,4,abc,false");
    EXPECT_TRUE(truth("toggle.isOn == false and slider.value == 4 and field.text == 'abc'"));
    click(250);   // selects the field
    // The point is at x = 1400, outside the 800 wide display, so it hits no control.
    click(1000);  // a press on nothing: the edit ends
    EXPECT_EQ(text("return got[#got]"), "end abc");
}

TEST_F(UiModule, AnEmptyEventInPlaceSetsAValueWithoutTheListeners) {
    // The slider's own event is taken out, an empty one stands in while the value is set, and the
    // first is put back. The value becomes 0.5 but the listener isn't called.
    run(R"(
        slider = control('Volume', 'Slider', 0)
        calls = 0
        slider.onValueChanged:AddListener(function() calls = calls + 1 end)
        local own = slider.onValueChanged
        slider.onValueChanged = Engine.UI.SliderEvent.New()
        slider.value = 0.5
        slider.onValueChanged = own
    )");
    EXPECT_EQ(number("return calls"), 0);
    EXPECT_EQ(number("return slider.value"), 0.5);
    // The first event is in place again with its listener, so this change is counted.
    run("slider.value = 0.25");
    EXPECT_EQ(number("return calls"), 1);
    EXPECT_EQ(errorOf("slider.onValueChanged = nil"), "an event object is expected");
}

TEST_F(UiModule, GraphicsTextsAndRectanglesAreFieldsForScripts) {
    run(R"(
        local go = Engine.SceneObject.New('Label')
        go.transform.parent = canvas.transform
        rect = go:AddComponent('RectTransform')
        label = go:AddComponent('Text')
        label.text = 'Hi'
        label.fontSize = 20
        label.color = Engine.Color.New(1, 0, 0)
        rect.pivot = Engine.Vector2.New(0, 1)
        rect.sizeDelta = Engine.Vector2.New(50, 30)
    )");
    SceneObject* label = world.find("Label");
    ASSERT_NE(label, nullptr);
    Text* text = label->getComponent<Text>();
    EXPECT_EQ(text->text(), "Hi");
    EXPECT_EQ(text->fontSize(), 20);
    EXPECT_EQ(text->color(), (Color{1, 0, 0, 1}));
    EXPECT_TRUE(truth("label.preferredWidth == 24 and label.fontName == 'Arial.ttf'"));
    // The pivot (0, 1) is the upper left corner, and the rectangle is measured from the pivot: x =
    // -0 * 50 = 0 and y = -1 * 30 = -30.
    EXPECT_TRUE(truth("rect.rect.x == 0 and rect.rect.y == -30 and rect.rect.width == 50"));
    EXPECT_TRUE(truth("label.rectTransform == rect and label.canvas.isRootCanvas"));
    EXPECT_TRUE(truth("getmetatable(label.canvas) == Engine.Canvas"));
    // select(2, ...) skips the first result and takes the local point. The label's pivot sits at
    // the display's centre, x = 400, so the screen's 410 is 10 in the rectangle.
    EXPECT_TRUE(
        truth("select(2, Engine.RectTransformUtility.ScreenPointToLocalPointInRectangle("
              "rect, Engine.Vector2.New(410, 290))).x == 10"));
}

// Every mode member takes its enumeration's values and gives them back as the
// same objects; a number, or a value of another enumeration, is refused and
// leaves the mode as it was.
TEST_F(UiModule, ModesTakeOnlyTheirEnumerationsValues) {
    run(R"(
        canvasComponent = canvas:GetComponent('Canvas')
        scaler = canvas:AddComponent('CanvasScaler')
        label = Engine.SceneObject.New('Label'):AddComponent('Text')
    )");
    Canvas* canvasComponent = world.find("Canvas")->getComponent<Canvas>();
    CanvasScaler* scaler = world.find("Canvas")->getComponent<CanvasScaler>();
    Text* label = world.find("Label")->getComponent<Text>();
    // One row for each mode member. held reads the C++ value anew at each call, and expected is
    // the number behind the enumeration value in set.
    const struct {
        const char* member;       // as scripts write it
        const char* variable;     // as error texts name it
        const char* owner;        // its class, as error texts name it
        const char* enumeration;  // its values' class table
        // It must differ from the default, or a write that did nothing would pass.
        const char* set;          // a value other than the default
        std::function<int()> held;
        int expected;
    } modes[] = {
        {"canvasComponent.renderMode", "renderMode", "Canvas", "Engine.RenderMode", "WorldSpace",
         [&] { return static_cast<int>(canvasComponent->renderMode); }, 2},
        {"scaler.uiScaleMode", "uiScaleMode", "CanvasScaler", "Engine.UI.CanvasScaler.ScaleMode",
         "ScaleWithScreenSize", [&] { return static_cast<int>(scaler->uiScaleMode); }, 1},
        {"scaler.screenMatchMode", "screenMatchMode", "CanvasScaler",
         "Engine.UI.CanvasScaler.ScreenMatchMode", "Shrink",
         [&] { return static_cast<int>(scaler->screenMatchMode); }, 2},
        {"label.fontStyle", "fontStyle", "Text", "Engine.FontStyle", "BoldAndItalic",
         [&] { return static_cast<int>(label->fontStyle()); }, 3},
        {"label.alignment", "alignment", "Text", "Engine.TextAnchor", "LowerRight",
         [&] { return static_cast<int>(label->alignment()); }, 8},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.member);
        const std::string value = std::string(m.enumeration) + "." + m.set;
        // Error texts name an enumeration by its last part only:
        // "Engine.UI.CanvasScaler.ScaleMode" gives "ScaleMode".
        const std::string expected =
            std::string(m.enumeration).substr(std::string(m.enumeration).rfind('.') + 1);
        run(std::string(m.member) + " = " + value);
        EXPECT_EQ(m.held(), m.expected);
        // Reading the member must return the enumeration's own object, so scripts can compare
        // modes by identity.
        EXPECT_TRUE(truth("rawequal(" + std::string(m.member) + ", " + value + ")"));
        EXPECT_EQ(text("return tostring(" + std::string(m.member) + ")"), m.set);
        for (const char* refused : {"1", "Engine.RectTransform.Axis.Vertical"}) {
            SCOPED_TRACE(refused);
            // Tells the two refused values apart by their first character: the plain number is
            // reported as "number", the value of the other enumeration by its type, "Axis".
            const std::string got = refused[0] == '1' ? "number" : "Axis";
            EXPECT_EQ(errorOf(std::string(m.member) + " = " + refused),
                      std::string("invalid value for '") + m.variable + "' of " + m.owner + " (" +
                          expected + " expected, got " + got + ")");
            // The mode keeps the value set above; a refused write doesn't send it back to the
            // default.
            EXPECT_EQ(m.held(), m.expected);
        }
    }
}

TEST_F(UiModule, RectangleSizesAreSetAlongAnAxisValue) {
    run(R"(
        rect = Engine.SceneObject.New('Panel'):AddComponent('RectTransform')
        rect:SetSizeWithCurrentAnchors(Engine.RectTransform.Axis.Vertical, 40)
        rect:SetSizeWithCurrentAnchors(Engine.RectTransform.Axis.Horizontal, 70)
    )");
    // Each call changes one axis: the later horizontal 70 leaves the vertical 40 as it was.
    EXPECT_TRUE(truth("rect.sizeDelta.x == 70 and rect.sizeDelta.y == 40"));
    // The colon call passes rect as the first argument, so the axis is reported as the second.
    EXPECT_EQ(errorOf("rect:SetSizeWithCurrentAnchors(1, 10)"),
              "bad argument #2 to 'RectTransform.SetSizeWithCurrentAnchors' (Axis expected, got "
              "number)");
    EXPECT_EQ(errorOf("rect:SetSizeWithCurrentAnchors(Engine.FontStyle.Bold, 10)"),
              "bad argument #2 to 'RectTransform.SetSizeWithCurrentAnchors' (Axis expected, got "
              "FontStyle)");
    EXPECT_TRUE(truth("rect.sizeDelta.x == 70 and rect.sizeDelta.y == 40"));
}

// A 400 x 200 panel (rectangle (-200, -100, 400, 200)) grows to 600 x 300; the
// item is anchored at its lower left.
TEST_F(UiModule, ALocalPositionWrittenByAScriptSurvivesTheParentsResize) {
    run(R"(
        local panel = Engine.SceneObject.New('Panel')
        panel.transform.parent = canvas.transform
        panelRect = panel:AddComponent('RectTransform')
        panelRect.sizeDelta = Engine.Vector2.New(400, 200)
        item = Engine.SceneObject.New('Item')
        item.transform.parent = panel.transform
        itemRect = item:AddComponent('RectTransform')
        itemRect.anchorMin = Engine.Vector2.New(0, 0)
        itemRect.anchorMax = Engine.Vector2.New(0, 0)
        item.transform.localPosition = Engine.Vector3.New(30, -20, 5)
    )");
    // The anchor is the panel's lower left corner, at (-200, -100). The anchored position is the
    // distance from there: 30 + 200 = 230 and -20 + 100 = 80.
    EXPECT_TRUE(truth("itemRect.anchoredPosition.x == 230 and itemRect.anchoredPosition.y == 80"));
    run("panelRect.sizeDelta = Engine.Vector2.New(600, 300)");
    // The corner has moved to (-300, -150) while the anchored position stayed, so the local
    // position follows: -300 + 230 = -70 and -150 + 80 = -70. The z of 5 plays no part in the
    // layout and is kept.
    EXPECT_TRUE(
        truth("item.transform.localPosition.x == -70 and "
              "item.transform.localPosition.y == -70 and item.transform.localPosition.z == 5"));
    EXPECT_TRUE(truth("itemRect.anchoredPosition.x == 230 and itemRect.anchoredPosition.y == 80"));
}

TEST_F(UiModule, EventRecordsAndTheSelectionReachScripts) {
    run("button = control('Ok', 'Button', 0)");
    click(0);
    EventSystem* events = EventSystem::current();
    ASSERT_NE(events, nullptr);
    // The record is read after the release, so pointerPress is nil again, while the pointer is
    // still over the button and the click has been counted.
    setGlobal("data", events->pointer(0));
    EXPECT_TRUE(truth("data.position.x == 400 and data.pressPosition.y == 300"));
    EXPECT_TRUE(truth("data.clickCount == 1 and data.dragging == false"));
    EXPECT_TRUE(truth("data.pointerEnter.name == 'Ok' and data.pointerPress == nil"));
    EXPECT_TRUE(truth("getmetatable(data) == Engine.EventSystems.PointerEventData"));
    // The click has also selected the button, without any call from the script.
    EXPECT_TRUE(
        truth("Engine.EventSystems.EventSystem.current.currentSelectedGameObject.name"
              " == 'Ok'"));
    run("Engine.EventSystems.EventSystem.current:SetSelectedGameObject(nil)");
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(UiModule, ListenersOfADisposedVmAreSkipped) {
    run("button = control('Ok', 'Button', 0)");
    Button* button = world.find("Ok")->getComponent<Button>();
    {
        // A second VM gets the same C++ button and adds a listener to its event. The VM ends with
        // this block, before the click, while the button lives on in the fixture's world.
        LuaVm other;
        registerEngineBaseClasses(other.classes());
        registerEngineModule(other);
        ValueOf<Button*>::push(other.state(), button);
        lua_setglobal(other.state(), "button");
        ASSERT_TRUE(
            other.runString("button.onClick:AddListener(function() error('old vm') end)").ok());
    }
    // The entry stays in the event after its VM has ended, so the count is still 1; it is skipped
    // when the event is raised.
    EXPECT_EQ(button->onClick->listenerCount(), 1u);
    click(0);  // the old VM's handle is dead: nothing runs, nothing is logged
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find("old vm"), std::string::npos) << line.text;
}

TEST_F(UiModule, ScriptsSetMeshEffectsAndTheMeshFollows) {
    run(R"(
        outline = control('Label', 'Outline', 0)
        outline.effectColor = Engine.Color.New(0, 0, 0, 1)
        outline.effectDistance = Engine.Vector2.New(2, 3)
        outline.useGraphicAlpha = false
    )");
    EXPECT_TRUE(truth("getmetatable(outline) == Engine.UI.Outline"));
    EXPECT_EQ(value("outline.effectDistance"), "(2, 3)");
    EXPECT_EQ(value("outline.effectColor"), "(0, 0, 0, 1)");
    EXPECT_TRUE(truth("outline.graphic == outline.gameObject:GetComponent('Image')"));
    // The effect changes the image's mesh during this step, so the vertex count is read only after
    // it.
    world.step(0.125);
    const Graphic* image = world.find("Label")->getComponent<Graphic>();
    // Each copy is a rectangle of two triangles, or 6 vertices: (4 + 1) * 6 = 30.
    EXPECT_EQ(image->mesh().currentVertCount(), 30) << "four copies and the image";
    // The error names Shadow although the object is an Outline, because effectDistance belongs to
    // Shadow and Outline shares it.
    for (const char* refused : {"Engine.Vector2.New(0/0, 1)", "Engine.Vector2.New(1, 1/0)"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(errorOf(std::string("outline.effectDistance = ") + refused),
                  "Engine.UI.Shadow.effectDistance expects finite numbers");
    }
    EXPECT_NE(errorOf("outline.effectColor = 'black'"), "<no error>");
    // This object has no Image or other graphic; the effect can still be added, and its graphic is
    // nil.
    run("shadow = Engine.SceneObject.New('bare'):AddComponent('Shadow')");
    EXPECT_TRUE(truth("shadow.graphic == nil"));
    EXPECT_TRUE(truth("getmetatable(shadow) == Engine.UI.Shadow"));
}

}  // namespace
}  // namespace keel::platform
