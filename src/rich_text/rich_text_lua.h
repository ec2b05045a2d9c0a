#pragma once

namespace keel::platform {
class ClassRegistry;
}

namespace keel {

// The Lua global VeskRichText.
void registerVeskRichText(platform::ClassRegistry& registry);

}  // namespace keel
