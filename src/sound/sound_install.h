#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// The sound component types, UISound listening to the UI layer's controls, and the script faces
// UISound and SoundManager.
void installSound(platform::Installer& installer);

}  // namespace keel
