#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// The static libraries LuaUtils and LuaBuffer.
void installScriptHost(platform::Installer& installer);

}  // namespace keel
