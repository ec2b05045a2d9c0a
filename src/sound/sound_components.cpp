/*
 * Registers the scene component types for sound, each with the setters for its scene fields.
 */
#include "sound/sound_components.h"

#include "platform/audio/audio_source.h"
#include "platform/scene/component_registry.h"
#include "sound/sound_manager.h"
#include "sound/ui_sound.h"

namespace keel {

void registerSoundComponents(std::shared_ptr<const UIControlEvents> controls,
                             platform::ComponentRegistry& registry) {
    registry.add<platform::AudioSource>("AudioSource", platform::AudioSource::sceneFields());
    registry.add<SoundManager>("SoundManager", SoundManager::sceneFields());
    // UISound takes controls in its constructor, hence the factory; its captured shared_ptr keeps
    // controls alive for later creations.
    registry.add(
        "UISound",
        [controls] { return std::unique_ptr<platform::Component>(new UISound(controls)); },
        UISound::sceneFields());
}

}  // namespace keel
