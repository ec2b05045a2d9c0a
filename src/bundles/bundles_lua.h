#pragma once

namespace keel::platform {
class ClassRegistry;
}

namespace keel {

// The bundle manager's script-facing classes: the load operations (plain
// objects), the manager and the bundle holder (components).
void registerABLoadOperation(platform::ClassRegistry& registry);
void registerABLoadSceneOperation(platform::ClassRegistry& registry);
void registerABLoadAssetOperation(platform::ClassRegistry& registry);
void registerABManager(platform::ClassRegistry& registry);
void registerABRef(platform::ClassRegistry& registry);

}  // namespace keel
