#pragma once

namespace keel::platform {

class ClassRegistry;

// Engine.VideoPlayer, a type declared for registration on first use.
void registerVideoPlayer(ClassRegistry& registry);

}  // namespace keel::platform
