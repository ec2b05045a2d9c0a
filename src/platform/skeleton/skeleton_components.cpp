/*
 * Hands the component registry two skeleton types, each under its name and with the table of field
 * setters its class builds.
 */
#include "platform/skeleton/skeleton_components.h"

#include "platform/scene/component_registry.h"
#include "platform/skeleton/skeleton_animation.h"

namespace keel::platform {

void registerSkeletonComponents(ComponentRegistry& registry) {
    registry.add<SkeletonAnimation>("SkeletonAnimation", SkeletonAnimation::sceneFields());
    registry.add<SkeletonRenderer>("SkeletonRenderer", SkeletonRenderer::sceneFields());
}

}  // namespace keel::platform
