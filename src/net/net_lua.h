#pragma once

namespace keel::platform {
class ClassRegistry;
}

namespace keel {

// The connection's script-facing classes, each a plain object: the stream
// scrambler NetCrypto, the frame size header NetHead, the client NetTCPClient
// and LuaNet, the client with a bound event table (base NetTCPClient).
void registerNetCrypto(platform::ClassRegistry& registry);
void registerNetHead(platform::ClassRegistry& registry);
void registerNetTCPClient(platform::ClassRegistry& registry);
void registerLuaNet(platform::ClassRegistry& registry);

}  // namespace keel
