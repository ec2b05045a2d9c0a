#include "platform/tween/lua/tween_install.h"

#include "platform/scene/installer.h"
#include "platform/tween/lua/tween_lua.h"

namespace keel::platform {

void installTweenLua(Installer& installer) {
    installer.script("Tween", &registerTweenModule);
}

}  // namespace keel::platform
