#include "script_host/script_classes.h"

#include <algorithm>

namespace keel {

ScriptClasses& ScriptClasses::shared() {
    static ScriptClasses classes;
    return classes;
}

void ScriptClasses::add(int place, std::string name, Register fn) {
    for (Entry& e : entries_) {
        if (e.place == place && e.name == name) {
            e.fn = std::move(fn);
            return;
        }
    }
    auto at = std::upper_bound(entries_.begin(), entries_.end(), place,
                               [](int p, const Entry& e) { return p < e.place; });
    entries_.insert(at, Entry{place, std::move(name), std::move(fn)});
}

void ScriptClasses::registerAll(platform::LuaVm& vm) const {
    for (const Entry& e : entries_)
        e.fn(vm);
}

std::vector<std::string> ScriptClasses::names() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        out.push_back(e.name);
    return out;
}

}  // namespace keel
