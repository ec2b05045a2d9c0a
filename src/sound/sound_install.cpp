/*
 * Hooks the sound module into an Installer, covering its component types and its two script
 * classes.
 */
#include "sound/sound_install.h"

#include <memory>
#include "platform/lua/script_install.h"
#include "sound/sound_components.h"
#include "sound/sound_lua.h"
#include "sound/ui_sound_controls.h"

namespace keel {

void installSound(platform::Installer& installer) {
    installer.components([](platform::ComponentRegistry& registry) {
        // One UILayerControlEvents is shared by the UISound components this registry creates.
        registerSoundComponents(std::make_shared<UILayerControlEvents>(), registry);
    });
    installer.script("UISound", platform::onClasses(&registerUISound));
    installer.script("SoundManager", platform::onClasses(&registerSoundManager));
}

}  // namespace keel
