#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/installer.h"

namespace keel::platform {
class LuaVm;
}

namespace keel {

// The script-facing classes in their fixed global order (kScriptClassOrder).
// Each subsystem's install adds the registration of its own classes by name;
// every new VM registers all of them again, in order.
class ScriptClasses : public platform::Installer::ScriptTable {
public:
    using Register = platform::Installer::ScriptClass;

    static ScriptClasses& shared();

    // Adds the class at its place in the global order; a second registration
    // under the same name replaces the first. Throws std::invalid_argument for
    // a name the order does not list.
    void add(std::string name, Register fn) override;
    // Adds a class that the global order does not list right after anchor (and
    // after the classes added after anchor before it). Throws
    // std::invalid_argument when anchor has no place in the order.
    void addAfter(std::string_view anchor, std::string name, Register fn);
    void registerAll(platform::LuaVm& vm) const;
    std::vector<std::string> names() const;

private:
    struct Entry {
        std::size_t place;
        std::string name;
        Register fn;
    };
    // Replaces the registration of a class already added under name.
    bool replace(std::string_view name, Register& fn);
    std::vector<Entry> entries_;
};

}  // namespace keel
