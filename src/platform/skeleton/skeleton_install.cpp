/*
 * Passes the installer a callback that fills the registry it is given, not the shared default.
 */
#include "platform/skeleton/skeleton_install.h"

#include "platform/scene/installer.h"
#include "platform/skeleton/skeleton_components.h"

namespace keel::platform {

void installSkeleton(Installer& installer) {
    installer.components([](ComponentRegistry& registry) { registerSkeletonComponents(registry); });
}

}  // namespace keel::platform
