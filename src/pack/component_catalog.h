#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace keel::platform {
class ComponentRegistry;
class Installer;
}  // namespace keel::platform

namespace keel::pack {

// The component types that scenes and templates may name, each with the
// names of its serialised fields: what the player registers, as data, so that
// the pipeline checks documents without running any of the player's code.
class ComponentCatalog {
public:
    using FieldNames = std::set<std::string, std::less<>>;

    // Adds a type, or replaces its field names when it is there already.
    void add(std::string typeName, FieldNames fieldNames);

    bool hasType(std::string_view typeName) const;
    // False for an unknown type too.
    bool hasField(std::string_view typeName, std::string_view fieldName) const;

    // Every type of the registry with its field names.
    static ComponentCatalog of(const platform::ComponentRegistry& registry);

    // The types that install registers, run on a registry of its own (the
    // shared registry is left as it is).
    static ComponentCatalog ofInstall(const std::function<void(platform::Installer&)>& install);

private:
    std::map<std::string, FieldNames, std::less<>> types_;
};

}  // namespace keel::pack
