#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/task/task.h"

namespace keel {

// The boot component of the first scene: runs the resource start-up, makes
// the start-scene bundle resident, preloads it and loads the start scene.
class Launch : public platform::Component {
public:
    static inline platform::Handle<Launch> Active;
    static constexpr const char* kStartBundle = "scenes/start";
    // The start scene's name inside the bundle "scenes/start".
    static constexpr const char* kStartScene = "assets/scenes/start.scene";

    std::string typeName() const override { return "Launch"; }

    // Set with the scene; the game manager takes them over.
    platform::Handle<platform::Object> bg;
    platform::Handle<platform::Object> logo;
    platform::Handle<platform::Object> special;

    // A boot component that has not been destroyed.
    static Launch* alive();

protected:
    void Awake() override;
    void Start() override;

private:
    platform::Task boot();
};

}  // namespace keel
