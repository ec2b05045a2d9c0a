#include "script_host/lua_utils_controls.h"

#include <utility>

#include "platform/ui/controls.h"

namespace keel {
namespace {

// Holds the shared empty event in the slot from construction to destruction,
// then puts the control's own event back, with any listener that was added
// to the empty one meanwhile. A nested call on the same control finds the
// empty event in the slot already and leaves it to the outer call.
template <class Event>
class EventSwappedOut {
public:
    EventSwappedOut(platform::EventSlot<Event>& slot, const std::shared_ptr<Event>& empty)
        : slot_(slot), empty_(empty), own_(slot.shared()) {
        slot_.replace(empty_);
    }
    ~EventSwappedOut() {
        slot_.replace(own_);
        if (own_ != empty_)
            empty_->moveListenersTo(*own_);
    }
    EventSwappedOut(const EventSwappedOut&) = delete;
    EventSwappedOut& operator=(const EventSwappedOut&) = delete;

private:
    platform::EventSlot<Event>& slot_;
    const std::shared_ptr<Event>& empty_;
    std::shared_ptr<Event> own_;
};

}  // namespace

const std::shared_ptr<platform::InputFieldChangeEvent> LuaUtilsControls::emptyInputFieldEvent =
    std::make_shared<platform::InputFieldChangeEvent>();
const std::shared_ptr<platform::SliderEvent> LuaUtilsControls::emptySliderEvent =
    std::make_shared<platform::SliderEvent>();
const std::shared_ptr<platform::ToggleEvent> LuaUtilsControls::emptyToggleEvent =
    std::make_shared<platform::ToggleEvent>();

void LuaUtilsControls::SetValue(platform::Slider& instance, float value) {
    EventSwappedOut swapped(instance.onValueChanged, emptySliderEvent);
    instance.setValue(value);
}

void LuaUtilsControls::SetValue(platform::Toggle& instance, bool value) {
    EventSwappedOut swapped(instance.onValueChanged, emptyToggleEvent);
    instance.setIsOn(value);
}

void LuaUtilsControls::SetValue(platform::InputField& input, std::string val) {
    EventSwappedOut swapped(input.onValueChanged, emptyInputFieldEvent);
    input.setText(std::move(val));
}

}  // namespace keel
