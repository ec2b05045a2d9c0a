#pragma once

namespace keel::platform {

class Installer;

// The Tween module table.
void installTween(Installer& installer);

}  // namespace keel::platform
