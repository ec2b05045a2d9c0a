#include "platform/scene/scene_builder.h"

#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

Vec3 vec3Of(const Json& value, Vec3 fallback) {
    if (!value.is_array() || value.size() != 3)
        return fallback;
    for (const auto& v : value) {
        if (!v.is_number())
            return fallback;
    }
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
}

}  // namespace

SceneObject* SceneBuilder::instantiate(const Json& tree, SceneObject* parent) {
    if (!tree.is_object()) {
        logError("template is not an object tree");
        return nullptr;
    }
    SceneObject& root = buildObject(tree, parent);
    root.setActive(tree.value("active", true));
    return &root;
}

std::vector<SceneObject*> SceneBuilder::buildScene(const Json& scene) {
    std::vector<SceneObject*> roots;
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        logError("scene is not a scene document");
        return roots;
    }
    // Build every root inactive first, then activate: all objects exist
    // before any Awake.
    for (const auto& tree : scene["objects"]) {
        if (tree.is_object())
            roots.push_back(&buildObject(tree, nullptr));
    }
    // Flags first, then wake-up, so every active root is findable in any Awake.
    std::size_t i = 0;
    for (const auto& tree : scene["objects"]) {
        if (tree.is_object())
            roots[i++]->activeSelf_ = tree.value("active", true);
    }
    for (SceneObject* root : roots) {
        if (root->activeSelf_)
            root->propagateActivation(true);
    }
    return roots;
}

// Builds the object inactive (so nothing wakes early); children keep their own flags.
SceneObject& SceneBuilder::buildObject(const Json& tree, SceneObject* parent) {
    SceneObject& object = world_.createObject(tree.value("name", std::string("Object")));
    object.setActive(false);
    if (parent)
        object.setParent(parent);
    auto& t = object.transform();
    if (tree.contains("position"))
        t.localPosition = vec3Of(tree["position"], t.localPosition);
    if (tree.contains("scale"))
        t.localScale = vec3Of(tree["scale"], t.localScale);
    if (tree.contains("components") && tree["components"].is_array()) {
        for (const auto& entry : tree["components"]) {
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                logError("component without a type in '" + object.name() + "'");
                continue;
            }
            auto component = ComponentRegistry::shared().make(
                entry["type"].get<std::string>(), entry.value("fields", Json::object()), context_);
            if (component)
                object.addComponent(std::move(component));
        }
    }
    if (tree.contains("children") && tree["children"].is_array()) {
        for (const auto& child : tree["children"]) {
            if (!child.is_object())
                continue;
            SceneObject& c = buildObject(child, &object);
            c.setActive(child.value("active", true));
        }
    }
    return object;
}

}  // namespace keel::platform
