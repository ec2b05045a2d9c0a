/*
 * Registers the Collider type with the component registry, together with a setter that converts
 * the JSON value of isTrigger to a bool and stores it on the collider.
 */
#include "platform/physics/physics_install.h"

#include "platform/physics/physics.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_values.h"
#include "platform/scene/installer.h"

namespace keel::platform {

void installPhysics(Installer& installer) {
    installer.components([](ComponentRegistry& registry) {
        registry.add<Collider>(
            "Collider",
            {{"isTrigger", ComponentRegistry::field<Collider>([](Collider& c, const Json& value) {
                  c.isTrigger = boolField(value);
              })}});
    });
}

}  // namespace keel::platform
