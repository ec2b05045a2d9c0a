#include "platform/ui/event_system.h"

#include <algorithm>
#include <vector>

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/event_execution.h"
#include "platform/ui/ui_system.h"

namespace keel::platform {
namespace {

std::vector<EventSystem*>& enabledSystems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

}  // namespace

EventSystem::EventSystem() : baseEvent_(std::make_unique<BaseEventData>()) {}

EventSystem::~EventSystem() {
    std::erase(enabledSystems(), this);
}

EventSystem* EventSystem::current() {
    auto& systems = enabledSystems();
    return systems.empty() ? nullptr : systems.front();
}

void EventSystem::OnEnable() {
    if (std::find(enabledSystems().begin(), enabledSystems().end(), this) == enabledSystems().end())
        enabledSystems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(enabledSystems(), this);
}

void EventSystem::OnDestroy() {
    std::erase(enabledSystems(), this);
}

BaseEventData& EventSystem::baseEvent() {
    baseEvent_->reset();
    baseEvent_->selectedObject = selected_;
    return *baseEvent_;
}

void EventSystem::setSelectedGameObject(SceneObject* object) {
    if (selecting_ || Handle<SceneObject>(object) == selected_)
        return;
    selecting_ = true;
    if (SceneObject* old = selected_.get()) {
        BaseEventData& data = baseEvent();
        executeOn<DeselectReceiver>(old, [&](auto& r) { r.OnDeselect(&data); });
    }
    selected_ = object;
    if (object) {
        BaseEventData& data = baseEvent();
        executeOn<SelectReceiver>(object, [&](auto& r) { r.OnSelect(&data); });
    }
    selecting_ = false;
}

void EventSystem::Update() {
    if (current() == this)
        process();
}

void EventSystem::process() {
    UiSystem& ui = UiSystem::of(world());
    // Input queued by a receiver while this runs is dropped at the end of the
    // frame, with all input that no event system took.
    std::vector<PointerInput> input;
    input.swap(ui.pendingInput());
    for (const PointerInput& each : input)
        module_.process(ui, each);
    if (SceneObject* selected = selected_.get()) {
        BaseEventData& data = baseEvent();
        executeOn<UpdateSelectedReceiver>(selected, [&](auto& r) { r.OnUpdateSelected(&data); });
    }
}

}  // namespace keel::platform
