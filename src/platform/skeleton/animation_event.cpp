/*
 * Delivers one animation event to an object's components, walking a snapshot of handles so that
 * receivers may change the component list during delivery.
 */
#include "platform/skeleton/animation_event.h"

#include <vector>

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {

int sendAnimationEvent(SceneObject& object, const AnimationEvent& event) {
    // Handles: a receiver may destroy components of the object.
    std::vector<Handle<Component>> targets;
    for (const auto& component : object.components())
        targets.emplace_back(component.get());
    int received = 0;
    for (const Handle<Component>& target : targets) {
        Component* component = target.get();
        // An earlier receiver may have destroyed this component or marked it for destruction.
        if (!component || component->isDestroying())
            continue;
        if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(component)) {
            if (receiver->receiveAnimationEvent(event))
                ++received;
        }
    }
    // Also reached when receivers exist but each of them returned false for this name.
    if (received == 0) {
        logError("animation event '" + logValue(event.functionName) + "' on '" +
                 logValue(object.name()) + "' has no receiver");
    }
    return received;
}

}  // namespace keel::platform
