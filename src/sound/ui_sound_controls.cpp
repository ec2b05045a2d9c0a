/*
 * Finds the Button or Toggle on the object and moves the listener into its event. Without that
 * control the result is false and nothing is added, which lets UISound::Awake go on to its next
 * choice.
 */
#include "sound/ui_sound_controls.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/controls.h"

namespace keel {

bool UILayerControlEvents::listenToButtonClick(platform::SceneObject& object,
                                               std::function<void()> listener) const {
    platform::Button* button = object.getComponent<platform::Button>();
    if (!button)
        return false;
    button->onClick->addListener(std::move(listener));
    return true;
}

bool UILayerControlEvents::listenToToggleChange(platform::SceneObject& object,
                                                std::function<void(bool)> listener) const {
    platform::Toggle* toggle = object.getComponent<platform::Toggle>();
    if (!toggle)
        return false;
    toggle->onValueChanged->addListener(std::move(listener));
    return true;
}

}  // namespace keel
