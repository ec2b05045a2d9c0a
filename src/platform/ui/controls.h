#pragma once

#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace keel::platform {

// Every control holds its event in an EventSlot: listeners are added to the
// event object in place, and code that must set a value without calling the
// control's own listeners swaps in another object for the time of the call.

// Raises onClick on a click while interactable.
class Button : public Selectable, public PointerClickReceiver {
public:
    std::string typeName() const override { return "Button"; }
    EventSlot<ButtonClickedEvent> onClick;
    // What a click does: onClick, when interactable.
    void press();
    void OnPointerClick(PointerEventData* eventData) override;
};

class ToggleGroup;

// An on/off switch. A click flips it; onValueChanged gets the new state on
// every change (setIsOnWithoutNotify changes it silently). In a group, a
// toggle turned on turns the others off, and with allowSwitchOff off the
// last one on stays on. The graphic (a check mark) shows while on.
class Toggle : public Selectable, public PointerClickReceiver {
public:
    std::string typeName() const override { return "Toggle"; }
    EventSlot<ToggleEvent> onValueChanged;
    Handle<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }
    ToggleGroup* group() const { return group_.get(); }
    void setGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData* eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct UiSceneFields;
    void set(bool on, bool notify);
    void showGraphic();

    bool isOn_ = false;
    Handle<ToggleGroup> group_;
};

class ToggleGroup : public Component {
public:
    std::string typeName() const override { return "ToggleGroup"; }
    bool allowSwitchOff = false;

    // The live toggles of the group that are on, in the order they joined.
    std::vector<Toggle*> activeToggles() const;
    bool anyTogglesOn() const { return !activeToggles().empty(); }
    void setAllTogglesOff();

private:
    friend class Toggle;
    void add(Toggle& toggle);
    void remove(Toggle& toggle);
    // Turns every other toggle off after this one turned on.
    void notifyToggleOn(Toggle& toggle);

    std::vector<Handle<Toggle>> toggles_;
};

// A value between minValue and maxValue (whole numbers when asked), set by
// code or by pressing and dragging along the slider's rectangle.
// onValueChanged gets each new value; setting an equal value says nothing.
// fillRect and handleRect, when set, follow the value through their anchors.
class Slider : public Selectable, public DragReceiver {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    std::string typeName() const override { return "Slider"; }
    EventSlot<SliderEvent> onValueChanged;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;

    float value() const { return value_; }
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    float normalizedValue() const;
    void setNormalizedValue(float n);
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    // Each keeps the value in range (and says so when it changes).
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);

    void OnPointerDown(PointerEventData* eventData) override;
    void OnDrag(PointerEventData* eventData) override;

private:
    float clamped(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    void followPointer(const PointerEventData& eventData);

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

// An editable text. Selecting it starts an edit (isFocused); deselecting it
// ends the edit and raises onEndEdit with the text. onValueChanged gets each
// new text; characterLimit (characters, 0: none) cuts longer texts. The
// textComponent shows the text.
class InputField : public Selectable, public PointerClickReceiver {
public:
    std::string typeName() const override { return "InputField"; }
    EventSlot<InputFieldChangeEvent> onValueChanged;
    EventSlot<InputFieldSubmitEvent> onEndEdit;
    Handle<Text> textComponent;
    Handle<Graphic> placeholder;

    const std::string& text() const { return text_; }
    void setText(std::string text) { set(std::move(text), true); }
    void setTextWithoutNotify(std::string text) { set(std::move(text), false); }
    int characterLimit() const { return characterLimit_; }
    void setCharacterLimit(int limit);

    bool isFocused() const { return focused_; }
    // Types at the end of the text while focused, as a keyboard would.
    void type(std::string_view typed);
    // Ends the edit now.
    void deactivate();

    void OnPointerClick(PointerEventData* eventData) override;
    void OnSelect(BaseEventData* eventData) override;
    void OnDeselect(BaseEventData* eventData) override;

protected:
    void OnDisable() override;

private:
    void set(std::string text, bool notify);
    void show();

    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
};

}  // namespace keel::platform
