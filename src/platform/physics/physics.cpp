/*
 * Delivers contacts raised by hand to the components of one scene object, and holds the shared
 * physics settings. Both raise functions use the same template, which picks receivers by interface
 * and calls a small lambda that carries the contact.
 */
#include "platform/physics/physics.h"

#include <vector>

#include "platform/scene/scene_object.h"

namespace keel::platform {
namespace {

template <class Receiver, class Deliver>
int deliver(SceneObject& object, Deliver&& fn) {
    // Handles: a receiver may destroy components of the object.
    std::vector<Handle<Component>> targets;
    for (const auto& component : object.components())
        targets.emplace_back(component.get());
    int count = 0;
    // State is tested right before each call, so a receiver that disables a later one stops that
    // delivery. Components added meanwhile are not in the list.
    for (const Handle<Component>& target : targets) {
        Component* component = target.get();
        if (!component || !component->isActiveAndEnabled() || component->isDestroying())
            continue;
        // The receiver interfaces do not derive from Component, so only a dynamic cast can reach
        // them.
        if (auto* receiver = dynamic_cast<Receiver*>(component)) {
            fn(*receiver);
            ++count;
        }
    }
    return count;
}

}  // namespace

PhysicsSettings& PhysicsSettings::shared() {
    static PhysicsSettings settings;
    return settings;
}

int raiseCollisionEnter(SceneObject& object, Collision& collision) {
    return deliver<CollisionEnterReceiver>(
        object, [&](CollisionEnterReceiver& r) { r.OnCollisionEnter(collision); });
}

int raiseTriggerEnter(SceneObject& object, Collider& other) {
    return deliver<TriggerEnterReceiver>(object,
                                         [&](TriggerEnterReceiver& r) { r.OnTriggerEnter(other); });
}

}  // namespace keel::platform
