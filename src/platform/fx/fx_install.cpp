/*
 * Gives the installer a callback that fills the registry passed to it, not the default shared one.
 */
#include "platform/fx/fx_install.h"

#include "platform/fx/fx_components.h"
#include "platform/scene/installer.h"

namespace keel::platform {

void installFx(Installer& installer) {
    installer.components([](ComponentRegistry& registry) { registerFxComponents(registry); });
}

}  // namespace keel::platform
