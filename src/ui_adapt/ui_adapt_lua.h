#pragma once

namespace keel::platform {
class ClassRegistry;
}

namespace keel {

// The script faces of screen adaptation and the small UI pieces, one per
// global, each registered under its place in the global order.
void registerUWPInput(platform::ClassRegistry& registry);
void registerUIButtonScale2(platform::ClassRegistry& registry);
void registerUIPositionScale(platform::ClassRegistry& registry);
void registerUISizeScale(platform::ClassRegistry& registry);
void registerUIButtonScale(platform::ClassRegistry& registry);
void registerUIBgScale(platform::ClassRegistry& registry);
void registerUIBgScale2(platform::ClassRegistry& registry);
void registerUIBinding(platform::ClassRegistry& registry);

}  // namespace keel
