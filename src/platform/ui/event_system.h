#pragma once

#include <memory>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/pointer_input_module.h"

namespace keel::platform {

class SceneObject;

// The UI event system of a scene: routes pointer input to UI components and
// keeps the selected object. The first one enabled in a World is that
// World's current one; in its per-frame call it processes the pointer input
// queued for its World (see UiSystem), oldest first, then sends the selected
// object its selected-update event.
class EventSystem : public Component {
public:
    EventSystem();
    ~EventSystem() override;

    // The current event system of the current World, or none.
    static EventSystem* current();
    std::string typeName() const override { return "EventSystem"; }

    int pixelDragThreshold = 10;

    SceneObject* currentSelectedGameObject() const { return selected_.get(); }
    // Tells the old selection it was deselected and the new one it was
    // selected. A call made from inside such a notification is ignored.
    void setSelectedGameObject(SceneObject* object);
    bool alreadySelecting() const { return selecting_; }

    // Processes the queued input and the selected update now.
    void process();
    // The record of a pointer, or none before its first input.
    PointerEventData* pointer(int pointerId = 0) const { return module_.pointer(pointerId); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    BaseEventData& baseEvent();

    PointerInputModule module_{*this};
    Handle<SceneObject> selected_;
    bool selecting_ = false;
    std::unique_ptr<BaseEventData> baseEvent_;
};

}  // namespace keel::platform
