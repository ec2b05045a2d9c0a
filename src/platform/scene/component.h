#pragma once

#include <string>
#include <string_view>

#include "platform/scene/object.h"

namespace keel::platform {

class SceneObject;
class World;

// A behaviour attached to a scene object and driven by the World.
// Callbacks: Awake when added to an active object (or at its first
// activation), OnEnable/OnDisable with the enabled-and-active state, Start
// before the first Update, Update/LateUpdate every frame, FixedUpdate every
// fixed step, OnDestroy once in the destroy pass.
class Component : public Object {
public:
    ~Component() override = default;

    SceneObject& sceneObject() const { return *owner_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // True from the destroy call on (the component or its scene object).
    bool isDestroying() const;

    // The type's name as scripts and logs see it.
    virtual std::string typeName() const { return "Component"; }

    // A named message with one text (from the Java side or a script's send).
    // Returns true when the component handled it.
    virtual bool OnMessage(std::string_view method, std::string_view argument) {
        (void)method;
        (void)argument;
        return false;
    }

    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class World;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    bool destroying_ = false;
    bool destroyed_ = false;
};

}  // namespace keel::platform
