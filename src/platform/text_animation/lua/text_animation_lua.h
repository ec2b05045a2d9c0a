#pragma once

namespace keel::platform {

class ClassRegistry;

// Engine.TextAnimation, a type declared for registration on first use.
void registerTextAnimation(ClassRegistry& registry);

}  // namespace keel::platform
