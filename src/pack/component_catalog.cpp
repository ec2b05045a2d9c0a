/*
 * Keeps component types and their field names as plain strings, filled by hand, from a registry or
 * from an install function. The lookups only read the map.
 */
#include "pack/component_catalog.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/installer.h"

namespace keel::pack {

void ComponentCatalog::add(std::string typeName, FieldNames fieldNames) {
    // Assignment replaces the whole field set; the old and new names are not merged.
    types_[std::move(typeName)] = std::move(fieldNames);
}

bool ComponentCatalog::hasType(std::string_view typeName) const {
    return types_.find(typeName) != types_.end();
}

bool ComponentCatalog::hasField(std::string_view typeName, std::string_view fieldName) const {
    const auto type = types_.find(typeName);
    return type != types_.end() && type->second.find(fieldName) != type->second.end();
}

ComponentCatalog ComponentCatalog::of(const platform::ComponentRegistry& registry) {
    ComponentCatalog catalog;
    for (std::string& typeName : registry.typeNames()) {
        // The fields must be looked up before the next line moves typeName away.
        const std::vector<std::string> fields = registry.fieldNames(typeName);
        catalog.add(std::move(typeName), FieldNames(fields.begin(), fields.end()));
    }
    return catalog;
}

ComponentCatalog ComponentCatalog::ofInstall(
    const std::function<void(platform::Installer&)>& install) {
    // The registry is declared before the installer that refers to it, so it outlives it. The
    // catalog returned holds its own strings and needs neither.
    platform::ComponentRegistry registry;
    platform::Installer installer = platform::Installer::forComponents(registry);
    install(installer);
    return of(registry);
}

}  // namespace keel::pack
