#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/json/json_fwd.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace keel::platform {

// Where a document being built comes from, for fields that name its assets.
struct BuildContext {
    // The bundle that holds the scene; none for build scenes and templates.
    Handle<Object> bundle;
};

// Maps component type names, as scenes and templates name them, to factories
// and to setters for their serialised fields.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using FieldSetter =
        std::function<void(Component&, const Json& value, const BuildContext& context)>;

    static ComponentRegistry& shared();

    void add(const std::string& typeName, Factory factory,
             std::map<std::string, FieldSetter> fields = {});

    template <class T>
    void add(const std::string& typeName, std::map<std::string, FieldSetter> fields = {}) {
        add(
            typeName, [] { return std::unique_ptr<Component>(new T()); }, std::move(fields));
    }

    // A typed field setter: fn(T&, const Json&).
    template <class T, class Fn>
    static FieldSetter field(Fn fn) {
        return [fn](Component& c, const Json& value, const BuildContext&) {
            fn(static_cast<T&>(c), value);
        };
    }
    // A typed field setter that reads the document's context:
    // fn(T&, const Json&, const BuildContext&).
    template <class T, class Fn>
    static FieldSetter fieldInContext(Fn fn) {
        return [fn](Component& c, const Json& value, const BuildContext& context) {
            fn(static_cast<T&>(c), value, context);
        };
    }

    bool contains(const std::string& typeName) const { return types_.count(typeName) != 0; }

    // What documents may name: every registered type, and the serialised
    // fields of one type (none for a type that is not registered), sorted.
    std::vector<std::string> typeNames() const {
        std::vector<std::string> names;
        for (const auto& [name, type] : types_)
            names.push_back(name);
        return names;
    }
    std::vector<std::string> fieldNames(const std::string& typeName) const {
        std::vector<std::string> names;
        if (const auto it = types_.find(typeName); it != types_.end()) {
            for (const auto& [name, setter] : it->second.fields)
                names.push_back(name);
        }
        return names;
    }

    // Makes a component of the type with its fields set, not yet attached.
    // Unknown types give none; unknown or ill-typed fields are logged and skipped.
    std::unique_ptr<Component> make(const std::string& typeName, const Json& fields,
                                    const BuildContext& context = {}) const;

private:
    struct Type {
        Factory factory;
        std::map<std::string, FieldSetter> fields;
    };
    std::map<std::string, Type> types_;
};

}  // namespace keel::platform
