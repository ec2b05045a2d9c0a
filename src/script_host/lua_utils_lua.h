#pragma once

namespace keel::platform {
class ClassRegistry;
}

namespace keel {

// The static libraries LuaUtils (file, device, value, UI control and video
// operations) and LuaBuffer (numbers and text in byte arrays) as Lua globals.
void registerLuaUtils(platform::ClassRegistry& registry);
void registerLuaBuffer(platform::ClassRegistry& registry);

}  // namespace keel
