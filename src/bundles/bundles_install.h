#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// The bundle holder's component type and the bundle manager's script-facing classes.
void installBundles(platform::Installer& installer);

}  // namespace keel
