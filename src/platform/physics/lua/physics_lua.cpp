/*
 * Exposes the kept gravity, colliders and collision records to scripts. Gravity is read from and
 * written to the one PhysicsSettings instance that C++ code also uses, and a write passes through
 * setGravity first. The installer entry stores a registration callback, which fills the class
 * registry of the VM it is given.
 */
#include "platform/physics/lua/physics_lua.h"

#include <cmath>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/modules/value_types.h"
#include "platform/physics/physics.h"
#include "platform/scene/installer.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {
namespace {

// Nothing is simulated: the gravity is kept, and nothing falls.
void setGravity(Vec3 gravity) {
    // One NaN or infinite component refuses the whole vector, so the previous gravity stays as it
    // was.
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z))
        throw LuaError("Engine.Physics.gravity expects finite numbers");
    PhysicsSettings::shared().gravity = gravity;
}

}  // namespace

void registerEnginePhysics(LuaVm& vm) {
    struct PhysicsStatics {};
    ClassBinder<PhysicsStatics>(vm.classes(), "Engine.Physics")
        .staticVariable(
            "gravity", [] { return PhysicsSettings::shared().gravity; }, &setGravity);
    ClassBinder<Collider>(vm.classes(), "Engine.Collider")
        .base<Component>()
        .variable("isTrigger", &Collider::isTrigger);
    ClassBinder<Collision>(vm.classes(), "Engine.Collision")
        .base<Object>()
        .readOnly("collider", [](Collision& c) { return c.collider; })
        .readOnly("gameObject", [](Collision& c) -> SceneObject* {
            // The handle can be empty, so it is tested before the scene object is asked for.
            Collider* collider = c.collider.get();
            return collider ? &collider->sceneObject() : nullptr;
        });
}

void installPhysicsLua(Installer& installer) {
    installer.script("Engine.Physics", &registerEnginePhysics);
}

}  // namespace keel::platform
