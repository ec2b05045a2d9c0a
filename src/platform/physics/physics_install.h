#pragma once

namespace keel::platform {

class Installer;

// The Collider component type, with its field isTrigger.
void installPhysics(Installer& installer);

}  // namespace keel::platform
