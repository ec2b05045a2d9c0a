#pragma once

#include <map>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/object.h"

namespace keel {

// Sits on a projectile's target and carries its hit radius, in the units of
// the projectile's parent space.
class MyMoveTarget : public platform::Component {
public:
    static constexpr float kDefaultRadius = 100.0f;

    std::string typeName() const override { return "MyMoveTarget"; }

    void SetRadius(float radius) { m_radius = radius; }

    float m_radius = kDefaultRadius;

    // "m_radius" (a number).
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();
};

// A target's hit radius as a projectile reads it at each check: the target's
// current radius while the target lives; once it has gone, the radius of the
// last read (at first, the radius when the reading was made). Without a
// target at all it reads 0.
class TrackedRadius {
public:
    TrackedRadius() = default;
    explicit TrackedRadius(MyMoveTarget* target)
        : target_(target), last_(target ? target->m_radius : 0.0f) {}

    float read() {
        if (const MyMoveTarget* target = target_.get())
            last_ = target->m_radius;
        return last_;
    }
    platform::Handle<MyMoveTarget> target() const { return target_; }

private:
    platform::Handle<MyMoveTarget> target_;
    float last_ = 0;
};

}  // namespace keel
