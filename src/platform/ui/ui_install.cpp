/*
 * Hands the installer a function that fills a component registry with the UI types.
 */
#include "platform/ui/ui_install.h"

#include "platform/scene/installer.h"
#include "platform/ui/ui_components.h"

namespace keel::platform {

void installUi(Installer& installer) {
    installer.components([](ComponentRegistry& registry) { registerUiComponents(registry); });
}

}  // namespace keel::platform
