/*
 * Registers the widget under one name twice: as a component with its scene field setters, and as a
 * script class bound by registerVeskRichText().
 */
#include "rich_text/rich_text_install.h"

#include "platform/lua/script_install.h"
#include "platform/scene/component_registry.h"
#include "rich_text/rich_text_lua.h"
#include "rich_text/vesk_rich_text.h"

namespace keel {

void installRichText(platform::Installer& installer) {
    installer.components([](platform::ComponentRegistry& registry) {
        registry.add<VeskRichText>("VeskRichText", VeskRichText::sceneFields());
    });
    installer.script("VeskRichText", platform::onClasses(&registerVeskRichText));
}

}  // namespace keel
