#pragma once

#include "platform/lua/lua_vm.h"
#include "platform/scene/installer.h"

namespace keel::platform {

// A script class registered through the VM's class registry.
inline Installer::ScriptClass onClasses(void (*fn)(ClassRegistry&)) {
    return [fn](LuaVm& vm) { fn(vm.classes()); };
}

}  // namespace keel::platform
