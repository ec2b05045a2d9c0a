#pragma once

namespace keel::platform {

class ClassRegistry;
class World;

// World::current(); throws LuaError when no world is running.
World& currentWorld();

// The parts of the Engine module, registered by registerEngineModule in this order.
// Engine.Object, Engine.SceneObject, Engine.Component, Engine.Transform,
// Engine.AsyncOperation, Engine.SceneManager.
void registerEngineScene(ClassRegistry& registry);
// Engine.Time, Engine.Application, Engine.Screen, Engine.Debug, Engine.Preferences.
void registerEngineRuntime(ClassRegistry& registry);
// Engine.Asset and the typed asset classes, Engine.AssetBundle.
void registerEngineAssets(ClassRegistry& registry);
// Then the render and particle models (platform/fx/fx_lua.h).

}  // namespace keel::platform
