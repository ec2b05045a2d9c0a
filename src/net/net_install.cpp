#include "net/net_install.h"

#include "net/net_lua.h"
#include "platform/lua/script_install.h"

namespace keel {

void installNet(platform::Installer& installer) {
    installer.script("NetCrypto", platform::onClasses(&registerNetCrypto));
    installer.script("NetHead", platform::onClasses(&registerNetHead));
    installer.script("NetTCPClient", platform::onClasses(&registerNetTCPClient));
    installer.script("LuaNet", platform::onClasses(&registerLuaNet));
}

}  // namespace keel
