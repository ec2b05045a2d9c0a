#pragma once

#include <string>
#include <string_view>

#include "platform/scene/object.h"

namespace keel::platform {

class SceneObject;

// An event placed at a time in an animation: when playback passes it, the
// public operation named functionName is called on the components of the
// animated object. The operation takes the one parameter of the kind it
// declares (a text, an integer, a number or an engine object).
struct AnimationEvent {
    double time = 0.0;
    std::string functionName;
    std::string stringParameter;
    int intParameter = 0;
    float floatParameter = 0.0f;
    Handle<Object> objectParameter;
};

// A component whose public operations animation events can call by name.
struct AnimationEventReceiver {
    virtual ~AnimationEventReceiver() = default;
    // Runs the operation that the event names, when the component has one of
    // that name; returns whether it had.
    virtual bool receiveAnimationEvent(const AnimationEvent& event) = 0;
};

// Calls the event's operation on every component of the object that has it
// (enabled or not, as the engine's messages do), in component order. An event
// that no component receives is logged as an error line. Returns the count of
// receivers that ran it.
int sendAnimationEvent(SceneObject& object, const AnimationEvent& event);

}  // namespace keel::platform
