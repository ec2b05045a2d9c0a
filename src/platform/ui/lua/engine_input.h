#pragma once

namespace keel::platform {

class ClassRegistry;

// Engine.Input, Engine.Touch, Engine.TouchPhase, Engine.KeyCode.
void registerEngineInput(ClassRegistry& registry);

}  // namespace keel::platform
