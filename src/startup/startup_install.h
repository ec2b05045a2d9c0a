#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// The boot and game manager component types and the Lua global GameMgr.
void installStartup(platform::Installer& installer);

}  // namespace keel
