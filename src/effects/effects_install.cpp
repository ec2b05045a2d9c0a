/*
 * Gives the installer a callback that registers the effect components, then one script entry for
 * each class scripts can use.
 */
#include "effects/effects_install.h"

#include "effects/effect_components.h"
#include "effects/effects_lua.h"
#include "platform/lua/script_install.h"

namespace keel {

void installEffects(platform::Installer& installer) {
    installer.components(
        [](platform::ComponentRegistry& registry) { registerEffectComponents(registry); });
    installer.script("MyEffect", platform::onClasses(&registerMyEffect));
    installer.script("MyMoveEffect", platform::onClasses(&registerMyMoveEffect));
    installer.script("MyMultiEffect", platform::onClasses(&registerMyMultiEffect));
    installer.script("MyBloodEffect", platform::onClasses(&registerMyBloodEffect));
    installer.script("MyMoveTarget", platform::onClasses(&registerMyMoveTarget));
    // SkeletonHelper has a script entry only; registerEffectComponents adds no component type of
    // that name.
    installer.script("SkeletonHelper", platform::onClasses(&registerSkeletonHelper));
}

}  // namespace keel
