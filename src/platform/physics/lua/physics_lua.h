#pragma once

namespace keel::platform {

class Installer;
class LuaVm;

// Engine.Physics (its gravity), Engine.Collider and Engine.Collision, after
// the Engine module.
void registerEnginePhysics(LuaVm& vm);
// Adds Engine.Physics to the script-facing classes.
void installPhysicsLua(Installer& installer);

}  // namespace keel::platform
