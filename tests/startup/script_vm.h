#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/lua/engine_base.h"
#include "platform/lua/lua_value.h"
#include "platform/lua/lua_vm.h"
#include "platform/ui/lua/engine_ui.h"
#include "script_host/script_classes.h"
#include "startup/script_classes_install.h"
#include "support/lua_script_helpers.h"

namespace keel::test {

// A VM prepared the way the script host prepares one: the engine's base
// classes, then every installed script-facing class in its global order.
class ScriptVm : public LuaScriptHelpers {
public:
    ScriptVm() {
        installScriptClasses();
        platform::registerEngineBaseClasses(vm.classes());
        platform::registerUiBaseClasses(vm.classes());
        ScriptClasses::shared().registerAll(vm);
    }

    platform::LuaVm vm;

protected:
    platform::LuaVm& scriptVm() override { return vm; }
};

}  // namespace keel::test
