#pragma once

namespace keel::platform {
class ClassRegistry;
}

namespace keel {

// The SDK bridge's script-facing classes: the channel record LuaSdk (a plain
// object) and the connector component SdkConnector.
void registerLuaSdk(platform::ClassRegistry& registry);
void registerSdkConnector(platform::ClassRegistry& registry);
// The ads front xxAds, a static library.
void registerXxAds(platform::ClassRegistry& registry);

}  // namespace keel
