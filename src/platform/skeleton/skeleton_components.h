#pragma once

namespace keel::platform {

// Adds the skeleton component types to the shared component registry:
// "SkeletonAnimation" and "SkeletonRenderer", each with its scene-document
// fields.
void registerSkeletonComponents();

}  // namespace keel::platform
