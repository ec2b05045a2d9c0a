#pragma once

namespace keel::platform {

class ClassRegistry;
class World;

// World::current(); throws LuaError when no world is running.
World& currentWorld();

// A display resolution as Engine.Screen gives it.
struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};
// The display's resolution in the device model.
Resolution currentResolution();

// The parts of the Engine module, registered by registerEngineModule in this order.
// Engine.Object, Engine.SceneObject, Engine.Component, Engine.Transform,
// Engine.AsyncOperation, Engine.SceneManager.
void registerEngineScene(ClassRegistry& registry);
// Engine.Time, Engine.RuntimePlatform, Engine.NetworkReachability,
// Engine.SystemLanguage, Engine.Application, Engine.Screen, Engine.Debug,
// Engine.LogType, Engine.Preferences, Engine.Random.
void registerEngineRuntime(ClassRegistry& registry);
// Engine.Resolution, Engine.SleepTimeout, Engine.QualitySettings,
// Engine.SystemInfo, Engine.Caching.
void registerEngineDevice(ClassRegistry& registry);
// Engine.Input, Engine.Touch, Engine.TouchPhase, Engine.KeyCode.
void registerEngineInput(ClassRegistry& registry);
// Engine.Light.
void registerEngineLight(ClassRegistry& registry);
// Engine.Asset and the typed asset classes, Engine.AssetBundle,
// Engine.Resources, Engine.DataAsset.
void registerEngineAssets(ClassRegistry& registry);
// Then the render and particle models (platform/fx/lua/fx_lua.h), Engine.Light.

}  // namespace keel::platform
