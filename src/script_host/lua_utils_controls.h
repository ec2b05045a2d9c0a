#pragma once

#include <memory>
#include <string>

namespace keel::platform {
class InputField;
class Slider;
class Toggle;
struct InputFieldChangeEvent;
struct SliderEvent;
struct ToggleEvent;
}  // namespace keel::platform

namespace keel {

// The UI-control part of the scripts' utility library (LuaUtils.SetValue):
// setting a control's value silently.
class LuaUtilsControls {
public:
    LuaUtilsControls() = delete;

    // Sets the control's value through its normal setter without calling its
    // own value-changed listeners: for the time of the call the control holds
    // the shared empty event of its kind in place of its own, which it then
    // gets back. Every other effect of the setter happens as usual (a toggle
    // turning on turns the others of its group off, and they tell their
    // listeners). A listener added to the control while its event is out is
    // moved onto its own event afterwards, so the shared one stays empty.
    static void SetValue(platform::Slider& instance, float value);
    static void SetValue(platform::Toggle& instance, bool value);
    static void SetValue(platform::InputField& input, std::string val);

private:
    static const std::shared_ptr<platform::InputFieldChangeEvent> emptyInputFieldEvent;
    static const std::shared_ptr<platform::SliderEvent> emptySliderEvent;
    static const std::shared_ptr<platform::ToggleEvent> emptyToggleEvent;
};

}  // namespace keel
