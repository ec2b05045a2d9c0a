#pragma once

namespace keel::platform {
class ClassRegistry;
}

namespace keel {

// The sound manager as the Lua global SoundManager, with its effect settings
// in the read-only table SoundManager.FXSettings.
void registerSoundManager(platform::ClassRegistry& registry);
// The button and toggle sound component as the Lua global UISound.
void registerUISound(platform::ClassRegistry& registry);

}  // namespace keel
