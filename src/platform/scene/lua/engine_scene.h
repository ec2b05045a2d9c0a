#pragma once

namespace keel::platform {

class ClassRegistry;

// Engine.Object, Engine.SceneObject, Engine.Component, Engine.Transform,
// Engine.AsyncOperation, Engine.SceneManager.
void registerEngineScene(ClassRegistry& registry);

}  // namespace keel::platform
