#pragma once

namespace keel::platform {

class ClassRegistry;
class World;

// Registers the engine's base classes that framework classes name as their
// registered base: Object, SceneObject and Component (the scripted-component
// base). They are not globals themselves; the Engine module exposes them.
// Must run before any framework class is registered in a VM.
void registerEngineBaseClasses(ClassRegistry& registry);

// World::current(); throws LuaError when no world is running.
World& currentWorld();

}  // namespace keel::platform
