#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// The SDK bridge's script-facing classes: LuaSdk, SdkConnector and xxAds.
void installSdkBridge(platform::Installer& installer);

}  // namespace keel
