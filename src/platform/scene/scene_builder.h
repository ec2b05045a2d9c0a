#pragma once

#include <string>
#include <vector>

#include "platform/json/json.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {

class World;

// Builds scene objects from the JSON trees that scenes and templates are made of
// (the documents described in scene_document.h). A document is checked whole
// before anything is built: a malformed or too deep one is an error line and
// builds nothing. Every object of a tree exists, with its components and
// fields, before the first Awake runs.
class SceneBuilder {
public:
    explicit SceneBuilder(World& world, BuildContext context = {})
        : world_(world), context_(std::move(context)) {}

    // One tree (a template) under parent (none: a root). Returns none, with an
    // error line, when the JSON is not a sound scene object tree.
    SceneObject* instantiate(const Json& tree, SceneObject* parent = nullptr);
    // Every root of a scene document; logs and builds nothing when malformed.
    // No document makes either throw; an exception from a component's factory
    // goes on to the caller, after the trees built so far are destroyed.
    std::vector<SceneObject*> buildScene(const Json& scene);

private:
    SceneObject& buildTree(const Json& tree, SceneObject* parent);
    void fill(SceneObject& object, const Json& tree, SceneObject* parent);

    World& world_;
    BuildContext context_;
};

}  // namespace keel::platform
