#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace keel::platform {

// The settings of the physics that a real engine would simulate. Nothing is
// simulated: they are kept for the scripts that set and read them.
struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0};

    static PhysicsSettings& shared();
};

// A collider of a scene object. A trigger reports others entering it instead
// of colliding with them. There is no physics simulation: contacts are
// raised by hand (raiseCollisionEnter, raiseTriggerEnter).
class Collider : public Component {
public:
    std::string typeName() const override { return "Collider"; }
    bool isTrigger = false;
};

// The record of a 3D collision, as the receiving object sees it: the other
// object's collider and the velocity of the two objects relative to each
// other.
class Collision : public Object {
public:
    Handle<Collider> collider;
    Vec3 relativeVelocity;
};

// Components that hear of their scene object's collisions beginning.
struct CollisionEnterReceiver {
    virtual ~CollisionEnterReceiver() = default;
    virtual void OnCollisionEnter(Collision& collision) = 0;
};

// Components that hear of another collider entering their object's trigger.
struct TriggerEnterReceiver {
    virtual ~TriggerEnterReceiver() = default;
    virtual void OnTriggerEnter(Collider& other) = 0;
};

// Deliver a contact to every active and enabled receiver on the object, in
// component order; return the count that received it.
int raiseCollisionEnter(SceneObject& object, Collision& collision);
int raiseTriggerEnter(SceneObject& object, Collider& other);

}  // namespace keel::platform
