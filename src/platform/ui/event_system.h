#pragma once

#include "platform/scene/component.h"

namespace keel::platform {

// The UI event system of a scene: routes pointer input to UI components.
// The first enabled one is current.
class EventSystem : public Component {
public:
    static EventSystem* current();
    std::string typeName() const override { return "EventSystem"; }

    int pixelDragThreshold = 10;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace keel::platform
