#include "startup/script_classes_install.h"

#include "platform/scene/installer.h"
#include "script_host/script_classes.h"
#include "startup/framework_install.h"

namespace keel {

// Adding under the same name replaces, so a second call changes nothing.
void installScriptClasses() {
    platform::Installer installer = platform::Installer::forScripts(ScriptClasses::shared());
    installFramework(installer);
}

}  // namespace keel
