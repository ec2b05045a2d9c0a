/*
 * Puts off registering script classes until one is first needed. Declaring records groups of
 * script paths and C++ types with the function that builds them; installing hooks their namespace
 * tables and gives the class registry a lookup by C++ type. Both routes end in buildGroup, which
 * starts a group's function at most once. A namespace is hooked only if a group declared before
 * installing uses it.
 */
#include "platform/lua/declared_types.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"

namespace keel::platform {
namespace {

// The install chunk takes Build from this global and then clears it, so scripts run later do not
// see it.
constexpr const char* kHelperGlobal = "__keel_declared_types";

// "Skeleton.SkeletonAnimation" gives "Skeleton" and "A.B.C" gives "A.B"; "A", ".A" and "A." throw.
// The character check also keeps quotes and backslashes out, which install relies on when it
// pastes namespaces into Lua source.
std::string namespaceOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == path.size())
        throw std::logic_error("declared type path needs a namespace: " + std::string(path));
    for (char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!plain)
            throw std::logic_error("declared type path has an odd character: " + std::string(path));
    }
    return std::string(path.substr(0, dot));
}

// Hooks each namespace given as an argument: a read of a missing string key
// asks the helper to build it, then reads the table again.
constexpr const char* kInstallChunk = R"(
local build = __keel_declared_types.Build
__keel_declared_types = nil
local getmetatable, setmetatable, rawget, type, error = getmetatable, setmetatable, rawget, type, error
for _, prefix in ipairs({...}) do
    local ns = _G
    for part in prefix:gmatch("[^.]+") do ns = rawget(ns, part) end
    if getmetatable(ns) ~= nil then error("namespace " .. prefix .. " has a metatable already") end
    setmetatable(ns, { __index = function(t, k)
        if type(k) == "string" and build(prefix .. "." .. k) then return rawget(t, k) end
        return nil
    end })
end
)";

}  // namespace

// The pointer returned goes into groups_, so it is good only until the next declare.
template <class Match>
DeclaredTypes::Group* DeclaredTypes::groupWith(Match match) {
    for (Group& group : groups_) {
        if (std::any_of(group.types.begin(), group.types.end(), match))
            return &group;
    }
    return nullptr;
}

DeclaredTypes::Group* DeclaredTypes::groupOf(std::string_view path) {
    return groupWith([path](const Type& t) { return t.path == path; });
}

const DeclaredTypes::Group* DeclaredTypes::groupOf(std::string_view path) const {
    return const_cast<DeclaredTypes*>(this)->groupOf(path);
}

void DeclaredTypes::declare(std::vector<Type> types, Build build) {
    for (const Type& each : types) {
        // Called only for its checks; the namespace is worked out again in install.
        namespaceOf(each.path);
        if (groupOf(each.path))
            throw std::logic_error("type declared twice: " + each.path);
        if (groupWith([&each](const Type& t) { return t.type == each.type; }))
            throw std::logic_error("class declared twice: " + each.path);
    }
    // Reached only when no type was refused, so a throwing declare adds nothing.
    groups_.push_back(Group{std::move(types), std::move(build)});
}

bool DeclaredTypes::built(std::string_view path) const {
    const Group* group = groupOf(path);
    return group && group->built;
}

void DeclaredTypes::buildGroup(ClassRegistry& registry, Group& group) {
    if (group.built)
        return;
    // Set before the build runs: a read of one of the group's own paths during the build comes
    // back here and returns at once instead of recursing. It stays set when the build throws, so
    // there is no second attempt.
    group.built = true;
    // Copies: the group may move if the build declares more.
    const Build build = group.build;
    const std::vector<Type> types = group.types;
    build(registry);
    for (const Type& each : types) {
        if (!registry.find(each.type))
            throw std::logic_error("declared type not registered by its group: " + each.path);
    }
}

bool DeclaredTypes::build(ClassRegistry& registry, std::string_view path) {
    Group* group = groupOf(path);
    if (group)
        buildGroup(registry, *group);
    // True also for a group built earlier or being built now. The namespace hook then reads the
    // raw entry, which is nil if the class table is not there.
    return group != nullptr;
}

bool DeclaredTypes::build(ClassRegistry& registry, std::type_index type) {
    Group* group = groupWith([type](const Type& t) { return t.type == type; });
    if (group)
        buildGroup(registry, *group);
    return group != nullptr;
}

void DeclaredTypes::install(LuaVm& vm, const std::shared_ptr<DeclaredTypes>& types) {
    ClassRegistry& registry = vm.classes();
    // A set, because two types under "Skeleton" must give one hook: the chunk raises an error for
    // a namespace that already has a metatable.
    std::set<std::string> namespaces;
    for (const Group& group : types->groups_) {
        for (const Type& each : group.types)
            namespaces.insert(namespaceOf(each.path));
    }
    lua_State* L = registry.state();
    // The tables must exist before the chunk runs, as it walks to them from _G with rawget. The
    // registry reference is dropped at once because the chunk finds them by name.
    for (const std::string& ns : namespaces)
        luaL_unref(L, LUA_REGISTRYINDEX, detail::createLibraryTable(L, ns));
    // The callbacks share ownership of types but hold the registry by plain pointer, so the
    // registry must outlive them.
    ClassRegistry* registryPointer = &registry;
    LibraryBinder(registry, kHelperGlobal)
        .function("Build", [registryPointer, types](const std::string& path) {
            return types->build(*registryPointer, path);
        });
    // Wrapping the chunk in a function lets the namespaces arrive as its "...": for A and B the
    // code ends in " end)('A', 'B')".
    std::string code = "return (function(...) " + std::string(kInstallChunk) + " end)(";
    bool first = true;
    for (const std::string& ns : namespaces) {
        code += (first ? "'" : ", '") + ns + "'";
        first = false;
    }
    code += ")";
    LuaCallResult result = vm.runString(code, "=declared types");
    if (result.failed())
        throw LuaError(result.error);
    // Set only after the hooks are in place. It serves requests by C++ type, so a class can be
    // built without a script reading its path.
    registry.setClassSource([registryPointer, types](std::type_index type) {
        return types->build(*registryPointer, type);
    });
}

}  // namespace keel::platform
