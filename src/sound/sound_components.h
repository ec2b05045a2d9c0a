#pragma once

#include <memory>

#include "platform/scene/component_registry.h"

namespace keel {

class UIControlEvents;

// Adds the scene component types "AudioSource", "SoundManager" and
// "UISound". UISound components listen to the buttons and toggles that
// controls finds; without controls every UISound plays at its creation, as
// on an object with neither.
void registerSoundComponents(
    std::shared_ptr<const UIControlEvents> controls = nullptr,
    platform::ComponentRegistry& registry = platform::ComponentRegistry::shared());

}  // namespace keel
