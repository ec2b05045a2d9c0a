#include "platform/scene/scene_builder.h"

#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_values.h"
#include "platform/scene/rotation.h"
#include "platform/scene/scene_document.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

// Only called on checked documents: a present vector is three numbers in float range.
Vec3 vec3Of(const Json& object, const char* key, Vec3 fallback) {
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    return vec3Field(*it);
}

bool activeOf(const Json& object) {
    return object.value("active", true);
}

}  // namespace

SceneObject* SceneBuilder::instantiate(const Json& tree, SceneObject* parent) {
    if (auto fault = templateFault(tree)) {
        logError("template is not a scene object tree: " + *fault);
        return nullptr;
    }
    SceneObject& root = buildTree(tree, parent);
    root.setActive(activeOf(tree));
    return &root;
}

std::vector<SceneObject*> SceneBuilder::buildScene(const Json& scene) {
    std::vector<SceneObject*> roots;
    if (auto fault = sceneDocumentFault(scene)) {
        logError("scene is not a scene document: " + *fault);
        return roots;
    }
    const Json& objects = scene["objects"];
    // Build every root inactive first, then activate: all objects exist
    // before any Awake.
    try {
        for (const auto& tree : objects)
            roots.push_back(&buildTree(tree, nullptr));
    } catch (...) {
        for (SceneObject* root : roots)
            world_.destroy(*root);
        throw;
    }
    // Flags first, then wake-up, so every active root is findable in any Awake.
    for (std::size_t i = 0; i < roots.size(); ++i)
        roots[i]->activeSelf_ = activeOf(objects[i]);
    for (SceneObject* root : roots) {
        if (root->activeSelf_)
            root->refreshActivation();
    }
    return roots;
}

// A tree whose building throws (a component's factory failing) is destroyed
// before the exception goes on, so no half-built tree stays behind.
SceneObject& SceneBuilder::buildTree(const Json& tree, SceneObject* parent) {
    SceneObject& object = world_.createObject(tree.value("name", std::string("Object")));
    try {
        fill(object, tree, parent);
    } catch (...) {
        world_.destroy(object);
        throw;
    }
    return object;
}

// Builds the object inactive (so nothing wakes early); children keep their own
// flags. The tree is checked, so the recursion is at most kMaxSceneObjectDepth deep.
void SceneBuilder::fill(SceneObject& object, const Json& tree, SceneObject* parent) {
    object.setActive(false);
    if (parent)
        object.setParent(parent);
    auto& t = object.transform();
    t.localPosition = vec3Of(tree, "position", t.localPosition);
    if (tree.contains("rotation"))
        t.localRotation = fromEuler(vec3Of(tree, "rotation", {}));
    t.localScale = vec3Of(tree, "scale", t.localScale);
    if (const auto components = tree.find("components"); components != tree.end()) {
        for (const auto& entry : *components) {
            static const Json kNoFields = Json::object();
            const auto fields = entry.find("fields");
            auto component = ComponentRegistry::shared().make(
                entry["type"].get<std::string>(), fields == entry.end() ? kNoFields : *fields,
                context_);
            if (component)
                object.addComponent(std::move(component));
        }
    }
    if (const auto children = tree.find("children"); children != tree.end()) {
        for (const auto& child : *children) {
            SceneObject& c = world_.createObject(child.value("name", std::string("Object")));
            fill(c, child, &object);
            c.setActive(activeOf(child));
        }
    }
}

}  // namespace keel::platform
