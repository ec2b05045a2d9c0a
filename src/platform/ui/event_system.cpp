#include "platform/ui/event_system.h"

#include <vector>

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/event_execution.h"
#include "platform/ui/ui_system.h"

namespace keel::platform {

EventSystem::EventSystem() : baseEvent_(std::make_unique<BaseEventData>()) {}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::current() {
    World* world = World::current();
    UiSystem* ui = world ? UiSystem::find(*world) : nullptr;
    return ui ? ui->currentEventSystem() : nullptr;
}

void EventSystem::OnEnable() {
    UiSystem::of(world()).addEventSystem(*this);
}

void EventSystem::OnDisable() {
    UiSystem::of(world()).removeEventSystem(*this);
}

void EventSystem::OnDestroy() {
    UiSystem::of(world()).removeEventSystem(*this);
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
    if (UiSystem::of(world()).currentEventSystem() == this)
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
