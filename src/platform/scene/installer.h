#pragma once

#include <functional>
#include <string>

namespace keel::platform {

class ComponentRegistry;
class LuaVm;

// What a subsystem's install entry point fills: the component types that
// scenes and templates name, and the script-facing classes that every new VM
// registers. A caller that wants only one of the two leaves the other out, and
// what would go there is skipped.
class Installer {
public:
    // Registers one script-facing class (or module table) in a VM.
    using ScriptClass = std::function<void(LuaVm&)>;

    // Takes the script-facing classes by name; the table decides their order.
    class ScriptTable {
    public:
        virtual void add(std::string name, ScriptClass fn) = 0;

    protected:
        ~ScriptTable() = default;
    };

    Installer(ComponentRegistry* components, ScriptTable* scripts)
        : components_(components), scripts_(scripts) {}

    static Installer forComponents(ComponentRegistry& components) { return {&components, nullptr}; }
    static Installer forScripts(ScriptTable& scripts) { return {nullptr, &scripts}; }

    // Runs fn on the component registry, when this installer fills one.
    void components(const std::function<void(ComponentRegistry&)>& fn) {
        if (components_)
            fn(*components_);
    }
    // Adds a script-facing class, when this installer fills a script table.
    void script(std::string name, ScriptClass fn) {
        if (scripts_)
            scripts_->add(std::move(name), std::move(fn));
    }

private:
    ComponentRegistry* components_;
    ScriptTable* scripts_;
};

}  // namespace keel::platform
