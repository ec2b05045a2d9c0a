#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace keel::platform {

class ClassRegistry;
class LuaVm;

// Types declared for registration on first use: the class tables of a group
// of declared types ("Skeleton.SkeletonAnimation", ...) are built by one
// function when a script first reads any of their paths. Until then the
// namespace holds no such entry, and an engine object of a declared type that
// C++ hands to Lua goes as its nearest registered base; the first time a
// script reads or writes a member that base lacks, the object's group is
// built and the object takes its own class (see ClassRegistry::exactClassOf).
class DeclaredTypes {
public:
    using Build = std::function<void(ClassRegistry&)>;

    // A script path and the C++ class registered under it.
    struct Type {
        std::string path;
        std::type_index type;
    };
    template <class T>
    static Type type(std::string path) {
        return {std::move(path), typeid(T)};
    }

    // paths: dotted, at least two parts; their namespaces are plain tables
    // (made when missing). build must register every type of the group.
    // Throws std::logic_error for a path or a type declared before.
    void declare(std::vector<Type> types, Build build);

    // Hooks the namespaces of every declared path so that reading a declared
    // name builds its group, and makes the types the registry's source of
    // classes not yet built. Throws LuaError (or std::logic_error when a
    // namespace table already has a metatable).
    static void install(LuaVm& vm, const std::shared_ptr<DeclaredTypes>& types);

    // Builds the group declaring path (or type) unless it is built; false
    // when no group declares it. Each group is built once: a build that fails
    // is not tried again. Throws what the build throws, and std::logic_error
    // when the build left a type of its group unregistered.
    bool build(ClassRegistry& registry, std::string_view path);
    bool build(ClassRegistry& registry, std::type_index type);
    bool built(std::string_view path) const;

private:
    struct Group {
        std::vector<Type> types;
        Build build;
        bool built = false;
    };
    template <class Match>
    Group* groupWith(Match match);
    Group* groupOf(std::string_view path);
    const Group* groupOf(std::string_view path) const;
    void buildGroup(ClassRegistry& registry, Group& group);

    std::vector<Group> groups_;
};

}  // namespace keel::platform
