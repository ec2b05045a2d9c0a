#pragma once

#include "platform/scene/scene_object.h"

namespace keel::platform {

// Delivery of UI events to the receivers on scene objects. A receiver takes
// part while its component is active and enabled and neither it nor its
// object is being destroyed; each is looked up again right before its call,
// so a receiver that disables, destroys or adds components changes who gets
// the rest of the event.

template <class R>
bool canReceive(const Component& component) {
    return component.isActiveAndEnabled() && !component.isDestroying() &&
           dynamic_cast<const R*>(&component) != nullptr;
}

// Whether the object carries a live receiver of kind R.
template <class R>
bool hasReceiver(const SceneObject& object) {
    if (object.isDestroying() || !object.activeInHierarchy())
        return false;
    for (const auto& c : object.components())
        if (canReceive<R>(*c))
            return true;
    return false;
}

// Calls fn(R&) for every receiver of kind R on the object; returns whether
// there was any.
template <class R, class Fn>
bool executeOn(SceneObject* object, Fn&& fn) {
    if (!object)
        return false;
    bool any = false;
    for (std::size_t i = 0; i < object->components().size(); ++i) {
        if (object->isDestroying() || !object->activeInHierarchy())
            break;
        Component& c = *object->components()[i];
        if (!canReceive<R>(c))
            continue;
        any = true;
        fn(dynamic_cast<R&>(c));
    }
    return any;
}

// The object itself or its nearest ancestor that carries a receiver of kind
// R, or none.
template <class R>
SceneObject* receiverObject(SceneObject* start) {
    for (SceneObject* node = start; node; node = node->parent())
        if (hasReceiver<R>(*node))
            return node;
    return nullptr;
}

// Delivers to the nearest object at or above start with a receiver of kind
// R; returns that object, or none.
template <class R, class Fn>
SceneObject* executeHierarchy(SceneObject* start, Fn&& fn) {
    SceneObject* target = receiverObject<R>(start);
    if (target)
        executeOn<R>(target, fn);
    return target;
}

}  // namespace keel::platform
