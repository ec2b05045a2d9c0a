/*
 * Connects the UI pieces to an installer: one callback registers the component types, and each
 * script entry pairs a global's name with the function that binds it.
 */
#include "ui_adapt/ui_adapt_install.h"

#include "platform/lua/script_install.h"
#include "ui_adapt/ui_adapt_components.h"
#include "ui_adapt/ui_adapt_lua.h"

namespace keel {

void installUiAdapt(platform::Installer& installer) {
    installer.components(
        [](platform::ComponentRegistry& registry) { registerUiAdaptComponents(registry); });
    installer.script("UWPInput", platform::onClasses(&registerUWPInput));
    installer.script("UIButtonScale2", platform::onClasses(&registerUIButtonScale2));
    installer.script("UIPositionScale", platform::onClasses(&registerUIPositionScale));
    installer.script("UISizeScale", platform::onClasses(&registerUISizeScale));
    installer.script("UIButtonScale", platform::onClasses(&registerUIButtonScale));
    installer.script("UIBgScale", platform::onClasses(&registerUIBgScale));
    installer.script("UIBgScale2", platform::onClasses(&registerUIBgScale2));
    // This function also binds EngineObjectArray, the type of the arrays that UIBinding returns,
    // which is why that class has no entry of its own.
    installer.script("UIBinding", platform::onClasses(&registerUIBinding));
}

}  // namespace keel
