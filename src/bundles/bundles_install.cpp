/*
 * Hands the installer one callback for the component type and one script entry per class, each
 * pairing a class name with its register function.
 */
#include "bundles/bundles_install.h"

#include "bundles/bundle_components.h"
#include "bundles/bundles_lua.h"
#include "platform/lua/script_install.h"

namespace keel {

void installBundles(platform::Installer& installer) {
    installer.components(
        [](platform::ComponentRegistry& registry) { registerBundleComponents(registry); });
    // The base operation is listed ahead of the two classes whose binders name it as their base.
    installer.script("ABLoadOperation", platform::onClasses(&registerABLoadOperation));
    installer.script("ABLoadSceneOperation", platform::onClasses(&registerABLoadSceneOperation));
    installer.script("ABLoadAssetOperation", platform::onClasses(&registerABLoadAssetOperation));
    installer.script("ABManager", platform::onClasses(&registerABManager));
    installer.script("ABRef", platform::onClasses(&registerABRef));
}

}  // namespace keel
