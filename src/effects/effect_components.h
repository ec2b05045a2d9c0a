#pragma once

#include "platform/scene/component_registry.h"

namespace keel {

// Adds "MyEffect", "MyMultiEffect", "MyBloodEffect", "MyMoveEffect" and
// "MyMoveTarget" to the shared component registry, with their template-set
// fields.
void registerEffectComponents(
    platform::ComponentRegistry& registry = platform::ComponentRegistry::shared());

}  // namespace keel
