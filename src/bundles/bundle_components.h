#pragma once

#include "platform/scene/component_registry.h"

namespace keel {

// Makes the bundle subsystem's components known to scenes and templates.
void registerBundleComponents(
    platform::ComponentRegistry& registry = platform::ComponentRegistry::shared());

}  // namespace keel
