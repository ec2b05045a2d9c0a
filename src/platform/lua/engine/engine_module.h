#pragma once

namespace keel::platform {

class LuaVm;

// Fills the global table Engine with the platform's classes for scripts:
// scene objects, components, transforms, scene loading, time, application,
// screen, log, player preferences, random numbers, the device's information,
// input, caching, asset bundles, assets and built-in resources, the render
// and particle models, lights, and the UI (each part declared beside its
// platform kind, in platform/<kind>/lua/).
// The engine's base classes (registerEngineBaseClasses) must be registered in
// the VM before; the value types Engine.Vector2, Engine.Vector3, Engine.Color
// and Engine.Rect come with the prelude, which runs after this registration
// (see value_types.h). Throws std::logic_error when the base classes are
// missing.
void registerEngineModule(LuaVm& vm);

}  // namespace keel::platform
