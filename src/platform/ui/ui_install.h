#pragma once

namespace keel::platform {

class Installer;

// The UI layer's component types.
void installUi(Installer& installer);

}  // namespace keel::platform
