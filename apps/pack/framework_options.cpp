#include "framework_options.h"

#include "embedded_prelude.h"
#include "startup/framework_install.h"
#include "storage/res_mgr.h"

namespace keel::pack {

ContentOptions frameworkContentOptions() {
    ContentOptions options;
    options.preludeScripts = embeddedPreludeScripts();
    options.scriptKey = ResMgr::res_code;
    options.components = ComponentCatalog::ofInstall(&installFramework);
    return options;
}

}  // namespace keel::pack
