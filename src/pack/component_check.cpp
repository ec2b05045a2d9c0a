/*
 * Looks for the first component type or field name that the catalog lacks, going depth first
 * through a tree of objects. An object's own components are checked before its children, and
 * siblings in document order, so the same document gives the same message. A fault travels up as a
 * filled optional and ends the walk at once; an empty one means carry on.
 */
#include "pack/component_check.h"

#include <string_view>

#include "pack/pack_result.h"
#include "platform/scene/scene_document.h"

namespace keel::pack {
namespace {

using platform::Json;
using Fault = std::optional<std::string>;

// The name the scene builder gives an object whose document has none.
constexpr std::string_view kUnnamedObject = "Object";

// Walks one tree of scene objects, keeping the path of names down to the
// object in hand.
class ComponentChecker {
public:
    // Only a reference is kept, so the catalog must outlive the checker.
    explicit ComponentChecker(const ComponentCatalog& catalog) : catalog_(catalog) {}

    Fault tree(const Json& object, std::size_t depth = 1) {
        if (!object.is_object() || depth > platform::kMaxSceneObjectDepth)
            return std::nullopt;  // the shape check reports these
        // Remembered so that the path can be cut back after the children: "Canvas/Start" shrinks
        // to "Canvas" before the next child makes it "Canvas/End". After a fault the path is left
        // long, which does no harm because the message is already built and the walk is over.
        const std::size_t parentLength = path_.size();
        enter(object);
        if (Fault f = components(object))
            return f;
        if (const auto children = object.find("children");
            children != object.end() && children->is_array()) {
            for (const Json& child : *children) {
                if (Fault f = tree(child, depth + 1))
                    return f;
            }
        }
        path_.resize(parentLength);
        return std::nullopt;
    }

private:
    void enter(const Json& object) {
        if (!path_.empty())
            path_ += '/';
        const auto name = object.find("name");
        if (name != object.end() && name->is_string())
            path_ += name->get_ref<const std::string&>();
        else
            path_ += kUnnamedObject;
    }

    Fault components(const Json& object) const {
        const auto list = object.find("components");
        if (list == object.end() || !list->is_array())
            return std::nullopt;
        for (const Json& component : *list) {
            if (Fault f = oneComponent(component))
                return f;
        }
        return std::nullopt;
    }

    Fault oneComponent(const Json& component) const {
        // The order of the tests matters: type is dereferenced only once it is known to point at a
        // member.
        const auto type = component.find("type");
        if (!component.is_object() || type == component.end() || !type->is_string())
            return std::nullopt;
        const std::string& typeName = type->get_ref<const std::string&>();
        // The type is settled before the fields, since hasField is false for an unknown type too
        // and would blame the field instead.
        if (!catalog_.hasType(typeName))
            return at("unknown component type " + quotedName(typeName));
        const auto fields = component.find("fields");
        if (fields == component.end() || !fields->is_object())
            return std::nullopt;
        for (const auto& [fieldName, value] : fields->items()) {
            if (!catalog_.hasField(typeName, fieldName)) {
                return at("component type " + quotedName(typeName) + " has no field " +
                          quotedName(fieldName));
            }
        }
        return std::nullopt;
    }

    std::string at(const std::string& message) const {
        return "object " + quotedName(path_) + ": " + message;
    }

    const ComponentCatalog& catalog_;
    std::string path_;
};

}  // namespace

Fault sceneComponentFault(const Json& scene, const ComponentCatalog& catalog) {
    const auto objects = scene.find("objects");
    if (!scene.is_object() || objects == scene.end() || !objects->is_array())
        return std::nullopt;
    for (const Json& root : *objects) {
        // Each root gets a new checker, so its path starts empty and roots do not appear below one
        // another.
        if (Fault f = ComponentChecker(catalog).tree(root))
            return f;
    }
    return std::nullopt;
}

// A template is itself the root object, so it goes straight to the walk without an "objects" list.
Fault templateComponentFault(const Json& tree, const ComponentCatalog& catalog) {
    return ComponentChecker(catalog).tree(tree);
}

}  // namespace keel::pack
