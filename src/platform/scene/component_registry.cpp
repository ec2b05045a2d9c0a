/*
 * Keeps the table from type name to factory and field setters, and builds components from JSON
 * with it. Mistakes in a document are logged here: an unknown type gives null, and a bad field
 * costs only that field.
 */
#include "platform/scene/component_registry.h"

#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"

namespace keel::platform {

ComponentRegistry& ComponentRegistry::shared() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::add(const std::string& typeName, Factory factory,
                            std::map<std::string, FieldSetter> fields) {
    // Adding a name again replaces both its factory and its fields.
    types_[typeName] = Type{std::move(factory), std::move(fields)};
}

std::unique_ptr<Component> ComponentRegistry::make(const std::string& typeName, const Json& fields,
                                                   const BuildContext& context) const {
    auto it = types_.find(typeName);
    if (it == types_.end()) {
        logError("unknown component type '" + logValue(typeName) + "'");
        return nullptr;
    }
    std::unique_ptr<Component> component = it->second.factory();
    // Fields that are not an object, null for instance, leave the factory's defaults without a log
    // line.
    if (!fields.is_object())
        return component;
    for (const auto& [name, value] : fields.items()) {
        auto setter = it->second.fields.find(name);
        if (setter == it->second.fields.end()) {
            logError("component type '" + typeName + "' has no field '" + logValue(name) + "'");
            continue;
        }
        // Caught field by field, so the fields after a bad one are still set.
        try {
            setter->second(*component, value, context);
        } catch (const std::exception& e) {
            logError("field '" + name + "' of '" + typeName + "' not set: " + logValue(e.what()));
        }
    }
    return component;
}

}  // namespace keel::platform
