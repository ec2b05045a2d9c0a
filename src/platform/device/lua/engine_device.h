#pragma once

namespace keel::platform {

class ClassRegistry;

// A display resolution as Engine.Screen gives it.
struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};
// The display's resolution in the device model.
Resolution currentResolution();

// Engine.Time, Engine.RuntimePlatform, Engine.NetworkReachability,
// Engine.SystemLanguage, Engine.Application, Engine.Screen, Engine.Debug,
// Engine.LogType, Engine.Preferences, Engine.Random.
void registerEngineRuntime(ClassRegistry& registry);
// Engine.Resolution, Engine.SleepTimeout, Engine.QualitySettings,
// Engine.SystemInfo, Engine.Caching.
void registerEngineDevice(ClassRegistry& registry);

}  // namespace keel::platform
