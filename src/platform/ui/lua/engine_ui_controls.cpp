/*
 * Exposes the UI controls and their events to Lua under Engine.UI. The event classes are
 * registered first, then Selectable and the controls that name it as their base, with ToggleGroup
 * standing apart as a plain component. Property reads and writes pass through small lambdas to the
 * control, so the rules about values stay in the control classes. A Lua function added to an event
 * is held twice, once in the closure that calls it and once as the tag by which a later removal
 * recognises it.
 */
#include "platform/ui/lua/engine_ui_controls.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/lua/lua_class.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace keel::platform {

namespace {

// ---- control events ------------------------------------------------------------

// A Lua function as a listener: called with the event's values, skipped once
// its VM is gone, its errors logged. The function is the listener's tag, so
// RemoveListener finds it again.
template <class E, class... Args>
void addLuaListener(E& event, const LuaFunctionRef& fn) {
    // Refusing a dead reference here puts the error at the script's own AddListener call, instead
    // of storing a listener that could never run.
    if (!fn.alive())
        throw LuaError("AddListener needs a function");
    // The closure captures the reference by copy, because fn belongs to the caller and the
    // listener outlives this call.
    event.addListener([fn](Args... args) { fn.callOrLog(args...); }, std::any(fn));
}

// Args is not needed here, since only the tag is examined and the listener's signature plays no
// part.
template <class E>
void removeLuaListener(E& event, const LuaFunctionRef& fn) {
    // The test holds for each entry added with this function, so one that was added twice matches
    // twice.
    event.removeListenersIf([&fn](const std::any& tag) {
        // The pointer form of any_cast gives null for an empty tag or one of another type, so
        // listeners added without a Lua function are passed over rather than causing a throw.
        const auto* held = std::any_cast<LuaFunctionRef>(&tag);
        return held && held->sameAs(fn);
    });
}

// Args lists the values the event carries and fixes both the listener call and Invoke: with float,
// Invoke takes one number and hands it on, and with no Args it takes none. It can't be deduced
// from the event, so it is spelled out when calling addLuaListener.
template <class E, class... Args>
void registerEvent(ClassRegistry& registry, std::string_view path) {
    // Invoke only passes its arguments to the event and sets no control, so Invoke(true) on a
    // ToggleEvent does not itself change a toggle's isOn.
    ClassBinder<E>(registry, path)
        .constructor(construct<E>())
        .method("AddListener",
                [](E& e, const LuaFunctionRef& fn) { addLuaListener<E, Args...>(e, fn); })
        .method("RemoveListener", [](E& e, const LuaFunctionRef& fn) { removeLuaListener(e, fn); })
        .method("RemoveAllListeners", [](E& e) { e.removeAllListeners(); })
        .method("Invoke", [](E& e, Args... args) { e.invoke(args...); })
        .readOnly("listenerCount", [](E& e) { return static_cast<int>(e.listenerCount()); });
}

// obj.onX as a variable: reads the event object, a write puts another in its place.
template <class T, class E>
void eventVariable(ClassBinder<T>& binder, const char* name, EventSlot<E> T::*slot) {
    // T is deduced from both the binder and the member pointer, so the slot has to be declared in
    // the bound class itself, not inherited from a base.
    binder.variable(
        name, [slot](T& control) { return (control.*slot).shared(); },
        [slot](T& control, std::shared_ptr<E> event) {
            // A nil write is refused before the slot is touched, so the control keeps the event it
            // had.
            if (!event)
                throw LuaError("an event object is expected");
            (control.*slot).replace(std::move(event));
        });
}

// ---- controls ----------------------------------------------------------------------

}  // namespace

void registerUiControls(ClassRegistry& registry) {
    registerEvent<ButtonClickedEvent>(registry, "Engine.UI.ButtonClickedEvent");
    registerEvent<ToggleEvent, bool>(registry, "Engine.UI.ToggleEvent");
    registerEvent<SliderEvent, float>(registry, "Engine.UI.SliderEvent");
    registerEvent<InputFieldChangeEvent, std::string>(registry, "Engine.UI.InputFieldChangeEvent");
    registerEvent<InputFieldSubmitEvent, std::string>(registry, "Engine.UI.InputFieldSubmitEvent");

    // The interactable variable and the IsInteractable method read different functions of the
    // control, so one can't stand in for the other. targetGraphic is assigned directly, with no
    // setter run.
    ClassBinder<Selectable>(registry, "Engine.UI.Selectable")
        .base<Component>()
        .variable(
            "interactable", [](Selectable& s) { return s.interactable(); },
            [](Selectable& s, bool on) { s.setInteractable(on); })
        .variable(
            "targetGraphic", [](Selectable& s) { return s.targetGraphic.get(); },
            [](Selectable& s, Graphic* g) { s.targetGraphic = g; })
        .method("IsInteractable", [](Selectable& s) { return s.isInteractable(); })
        .method("Select", [](Selectable& s) { s.select(); });

    // The binder is a named variable because eventVariable is a free function that takes it by
    // reference and can't be part of the method chain.
    ClassBinder<Button> button(registry, "Engine.UI.Button");
    button.base<Selectable>();
    eventVariable(button, "onClick", &Button::onClick);

    // isOn and group are written through setters, while graphic is a plain assignment.
    ClassBinder<Toggle> toggle(registry, "Engine.UI.Toggle");
    toggle.base<Selectable>()
        .variable(
            "isOn", [](Toggle& t) { return t.isOn(); }, [](Toggle& t, bool on) { t.setIsOn(on); })
        .method("SetIsOnWithoutNotify", [](Toggle& t, bool on) { t.setIsOnWithoutNotify(on); })
        .variable(
            "group", [](Toggle& t) { return t.group(); },
            [](Toggle& t, ToggleGroup* g) { t.setGroup(g); })
        .variable(
            "graphic", [](Toggle& t) { return t.graphic.get(); },
            [](Toggle& t, Graphic* g) { t.graphic = g; });
    eventVariable(toggle, "onValueChanged", &Toggle::onValueChanged);
    // allowSwitchOff is bound straight to the data member, so writing it runs no code in the
    // group.
    ClassBinder<ToggleGroup>(registry, "Engine.UI.ToggleGroup")
        .base<Component>()
        .variable<&ToggleGroup::allowSwitchOff>("allowSwitchOff")
        .method("AnyTogglesOn", [](ToggleGroup& g) { return g.anyTogglesOn(); })
        .method("SetAllTogglesOff", [](ToggleGroup& g) { g.setAllTogglesOff(); });

    // The binding checks no ranges: numbers go to the slider's setters as the script gave them.
    ClassBinder<Slider> slider(registry, "Engine.UI.Slider");
    slider.base<Selectable>()
        .variable(
            "value", [](Slider& s) { return s.value(); }, [](Slider& s, float v) { s.setValue(v); })
        .method("SetValueWithoutNotify", [](Slider& s, float v) { s.setValueWithoutNotify(v); })
        .variable(
            "minValue", [](Slider& s) { return s.minValue(); },
            [](Slider& s, float v) { s.setMinValue(v); })
        .variable(
            "maxValue", [](Slider& s) { return s.maxValue(); },
            [](Slider& s, float v) { s.setMaxValue(v); })
        .variable(
            "wholeNumbers", [](Slider& s) { return s.wholeNumbers(); },
            [](Slider& s, bool on) { s.setWholeNumbers(on); })
        .variable(
            "normalizedValue", [](Slider& s) { return s.normalizedValue(); },
            [](Slider& s, float n) { s.setNormalizedValue(n); });
    eventVariable(slider, "onValueChanged", &Slider::onValueChanged);

    // The text getter spells out its reference return type, because a lambda would otherwise
    // deduce a plain string and copy the text on every read.
    ClassBinder<InputField> input(registry, "Engine.UI.InputField");
    input.base<Selectable>()
        .variable(
            "text", [](InputField& i) -> const std::string& { return i.text(); },
            [](InputField& i, std::string s) { i.setText(std::move(s)); })
        .method("SetTextWithoutNotify",
                [](InputField& i, std::string s) { i.setTextWithoutNotify(std::move(s)); })
        .variable(
            "characterLimit", [](InputField& i) { return i.characterLimit(); },
            [](InputField& i, int limit) { i.setCharacterLimit(limit); })
        .variable(
            "textComponent", [](InputField& i) { return i.textComponent.get(); },
            [](InputField& i, Text* t) { i.textComponent = t; })
        .readOnly("isFocused", [](InputField& i) { return i.isFocused(); })
        .method("DeactivateInputField", [](InputField& i) { i.deactivate(); });
    // The two events sit in separate slots, so replacing one leaves the listeners of the other in
    // place.
    eventVariable(input, "onValueChanged", &InputField::onValueChanged);
    eventVariable(input, "onEndEdit", &InputField::onEndEdit);
}

}  // namespace keel::platform
