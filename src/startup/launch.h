#pragma once

#include <map>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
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

    // The pictures that the game manager takes over: sprites of the start-scene
    // bundle, taken once it has been preloaded.
    platform::Handle<platform::Object> bg;
    platform::Handle<platform::Object> logo;
    platform::Handle<platform::Object> special;

    // Asset names of the three pictures in the start-scene bundle, set with
    // the scene; empty: no picture.
    struct PictureNames {
        std::string bg;
        std::string logo;
        std::string special;
    };
    PictureNames pictureNames;

    // The fields a scene sets: "bg", "logo", "special", each an asset name.
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

    // A boot component that has not been destroyed.
    static Launch* alive();

protected:
    void Awake() override;
    void Start() override;

private:
    platform::Task boot();
    void takePictures();
};

}  // namespace keel
