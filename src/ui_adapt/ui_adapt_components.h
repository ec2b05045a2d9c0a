#pragma once

#include "platform/scene/component_registry.h"

namespace keel {

// Makes screen adaptation's components and the small UI pieces known to
// scenes and templates.
void registerUiAdaptComponents(
    platform::ComponentRegistry& registry = platform::ComponentRegistry::shared());

}  // namespace keel
