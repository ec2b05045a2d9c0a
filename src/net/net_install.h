#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// The connection's script-facing classes: NetCrypto, NetHead, NetTCPClient and LuaNet.
void installNet(platform::Installer& installer);

}  // namespace keel
