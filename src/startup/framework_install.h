#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// Runs every subsystem's install, the platform's first: all component types
// and all script-facing classes of the framework.
void installFramework(platform::Installer& installer);

}  // namespace keel
