#include "sdk_bridge/sdk_bridge_install.h"

#include "platform/lua/script_install.h"
#include "sdk_bridge/sdk_bridge_lua.h"

namespace keel {

void installSdkBridge(platform::Installer& installer) {
    installer.script("LuaSdk", platform::onClasses(&registerLuaSdk));
    installer.script("SdkConnector", platform::onClasses(&registerSdkConnector));
    installer.script("xxAds", platform::onClasses(&registerXxAds));
}

}  // namespace keel
