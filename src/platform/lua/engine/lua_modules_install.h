#pragma once

namespace keel::platform {

class Installer;

// The Engine module table.
void installLuaModules(Installer& installer);

}  // namespace keel::platform
