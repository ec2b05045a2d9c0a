#pragma once

#include <memory>
#include <string>

#include "platform/json/json.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/world_pose.h"

namespace keel::platform {

class SceneObject;
class World;

// A template as the components that spawn it hold it: a checked tree of scene
// objects (see scene_document.h) with the context its asset fields are read
// in. Holders share one by pointer; it never changes once made.
class SceneTemplate {
public:
    // None, with an error line naming the template, when the tree is not a
    // sound scene object tree.
    static std::shared_ptr<const SceneTemplate> fromTree(Json tree, std::string name,
                                                         BuildContext context = {});

    const std::string& name() const { return name_; }
    const Json& tree() const { return tree_; }

    // A copy under parent (none: a root) at the template's own local pose.
    SceneObject* instantiate(World& world, SceneObject* parent = nullptr) const;
    // A copy under parent (none: a root) placed at a world pose. Either way
    // every component of the copy wakes with the copy in place; none when
    // building failed (logged).
    SceneObject* instantiate(World& world, const Pose& worldPose,
                             SceneObject* parent = nullptr) const;

private:
    SceneTemplate(Json tree, std::string name, BuildContext context)
        : tree_(std::move(tree)), name_(std::move(name)), context_(std::move(context)) {}

    // Builds the copy under an inactive holder, so that nothing wakes before
    // place(copy) has put it where it belongs.
    template <class Place>
    SceneObject* build(World& world, Place&& place) const;

    Json tree_;
    std::string name_;
    BuildContext context_;
};

}  // namespace keel::platform
