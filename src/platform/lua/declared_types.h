#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace keel::platform {

class ClassRegistry;
class LuaVm;

// Types declared for registration on first use: the class tables of a group
// of declared paths ("Skeleton.SkeletonAnimation", ...) are built by one
// function when a script first reads any of those paths. Until then the
// namespace holds no such entry, and an object of a declared type that C++
// hands to Lua before its group is built goes as its nearest registered base
// (build() first where the exact class matters).
class DeclaredTypes {
public:
    using Build = std::function<void(ClassRegistry&)>;

    // paths: dotted, at least two parts; their namespaces are plain tables
    // (made when missing). Throws std::logic_error for a path declared before.
    void declare(std::vector<std::string> paths, Build build);

    // Hooks the namespaces of every declared path so that reading a declared
    // name builds its group. Throws LuaError (or std::logic_error when a
    // namespace table already has a metatable).
    static void install(LuaVm& vm, const std::shared_ptr<DeclaredTypes>& types);

    // Builds the group declaring path unless it is built; false when no group
    // declares it. Each group is built once: a build that fails is not tried
    // again. Throws what the build throws.
    bool build(ClassRegistry& registry, std::string_view path);
    bool built(std::string_view path) const;

private:
    struct Group {
        std::vector<std::string> paths;
        Build build;
        bool built = false;
    };
    Group* groupOf(std::string_view path);
    const Group* groupOf(std::string_view path) const;

    std::vector<Group> groups_;
};

}  // namespace keel::platform
