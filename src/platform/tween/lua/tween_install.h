#pragma once

namespace keel::platform {

class Installer;

// The Tween module table.
void installTweenLua(Installer& installer);

}  // namespace keel::platform
