#pragma once

namespace keel::platform {

class ClassRegistry;

// Engine.AudioSource, a type declared for registration on first use.
void registerAudioSource(ClassRegistry& registry);

}  // namespace keel::platform
