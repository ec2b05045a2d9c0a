#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// Screen adaptation's and the small UI pieces' component types and script faces.
void installUiAdapt(platform::Installer& installer);

}  // namespace keel
