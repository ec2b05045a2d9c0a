#include "script_host/script_classes.h"

#include <algorithm>
#include <stdexcept>

#include "script_host/script_order.h"

namespace keel {
namespace {

std::size_t placeOf(std::string_view name) {
    const auto at = std::find(kScriptClassOrder.begin(), kScriptClassOrder.end(), name);
    if (at == kScriptClassOrder.end())
        throw std::invalid_argument("'" + std::string(name) +
                                    "' has no place in the scripts' global order");
    return static_cast<std::size_t>(at - kScriptClassOrder.begin());
}

}  // namespace

ScriptClasses& ScriptClasses::shared() {
    static ScriptClasses classes;
    return classes;
}

void ScriptClasses::add(std::string name, Register fn) {
    const std::size_t place = placeOf(name);
    if (replace(name, fn))
        return;
    // Ahead of any unlisted class that follows it.
    auto at = std::lower_bound(entries_.begin(), entries_.end(), place,
                               [](const Entry& e, std::size_t p) { return e.place < p; });
    entries_.insert(at, Entry{place, std::move(name), std::move(fn)});
}

void ScriptClasses::addAfter(std::string_view anchor, std::string name, Register fn) {
    const std::size_t place = placeOf(anchor);
    if (replace(name, fn))
        return;
    auto at = std::upper_bound(entries_.begin(), entries_.end(), place,
                               [](std::size_t p, const Entry& e) { return p < e.place; });
    entries_.insert(at, Entry{place, std::move(name), std::move(fn)});
}

bool ScriptClasses::replace(std::string_view name, Register& fn) {
    for (Entry& e : entries_) {
        if (e.name == name) {
            e.fn = std::move(fn);
            return true;
        }
    }
    return false;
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
