#pragma once

#include <string>
#include <vector>

#include "platform/json/json.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {

class World;

// Builds scene objects from the JSON trees that scenes and templates are made of:
//   object := { "name": text, "active": bool = true, "position": [x,y,z],
//               "scale": [x,y,z], "components": [ { "type": text, "fields": {...} } ],
//               "children": [ object... ] }
//   scene  := { "name": text, "objects": [ object... ] }
// Every object of a tree exists, with its components and fields, before the
// first Awake runs.
class SceneBuilder {
public:
    explicit SceneBuilder(World& world, BuildContext context = {})
        : world_(world), context_(std::move(context)) {}

    // One tree (a template) under parent (none: a root). Returns none when
    // the JSON is not an object tree.
    SceneObject* instantiate(const Json& tree, SceneObject* parent = nullptr);
    // Every root of a scene document; logs and builds nothing when malformed.
    std::vector<SceneObject*> buildScene(const Json& scene);

private:
    SceneObject& buildObject(const Json& tree, SceneObject* parent);

    World& world_;
    BuildContext context_;
};

}  // namespace keel::platform
