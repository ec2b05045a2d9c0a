#pragma once

#include <string>
#include <vector>

#include "platform/lua/engine_base.h"
#include "platform/lua/lua_vm.h"
#include "platform/scene/installer.h"
#include "platform/ui/lua/engine_ui.h"
#include "support/lua_script_helpers.h"

namespace keel::test {

// A VM prepared the way the script host prepares one, with the engine's base
// classes and then the script-facing classes that the given installs add, in
// the order they add them: a subsystem's tests see its own classes without
// the rest of the framework.
class InstalledVm : public LuaScriptHelpers, private platform::Installer::ScriptTable {
public:
    using Install = void (*)(platform::Installer&);

    explicit InstalledVm(std::initializer_list<Install> installs) {
        platform::Installer installer = platform::Installer::forScripts(*this);
        for (Install install : installs)
            install(installer);
        platform::registerEngineBaseClasses(vm.classes());
        platform::registerUiBaseClasses(vm.classes());
        for (const platform::Installer::ScriptClass& fn : classes_)
            fn(vm);
    }

    platform::LuaVm vm;

protected:
    platform::LuaVm& scriptVm() override { return vm; }

private:
    void add(std::string, platform::Installer::ScriptClass fn) override {
        classes_.push_back(std::move(fn));
    }

    std::vector<platform::Installer::ScriptClass> classes_;
};

}  // namespace keel::test
