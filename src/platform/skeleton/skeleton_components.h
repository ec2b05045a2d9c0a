#pragma once

#include "platform/scene/component_registry.h"

namespace keel::platform {

// Adds the skeleton component types to the shared component registry:
// "SkeletonAnimation" and "SkeletonRenderer", each with its scene-document
// fields.
void registerSkeletonComponents(ComponentRegistry& registry = ComponentRegistry::shared());

}  // namespace keel::platform
