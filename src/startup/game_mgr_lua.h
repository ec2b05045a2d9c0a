#pragma once

namespace keel::platform {
class ClassRegistry;
}

namespace keel {

// The game manager component as the Lua global GameMgr.
void registerGameMgr(platform::ClassRegistry& registry);

}  // namespace keel
