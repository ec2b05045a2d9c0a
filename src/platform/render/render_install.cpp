/*
 * Gives the installer a callback that adds Camera; an installer made for scripts alone never runs
 * it.
 */
#include "platform/render/render_install.h"

#include "platform/render/camera.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/installer.h"

namespace keel::platform {

void installRender(Installer& installer) {
    installer.components([](ComponentRegistry& registry) { registry.add<Camera>("Camera"); });
}

}  // namespace keel::platform
