/*
 * Checks a scene object tree once, then builds any number of copies from it. Both instantiate
 * forms share build and differ only in the step that places the copy.
 */
#include "platform/scene/scene_template.h"

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_document.h"
#include "platform/scene/world.h"

namespace keel::platform {

std::shared_ptr<const SceneTemplate> SceneTemplate::fromTree(Json tree, std::string name,
                                                             BuildContext context) {
    if (auto fault = templateFault(tree)) {
        logError("template '" + logValue(name) + "' is not a scene object tree: " + *fault);
        return nullptr;
    }
    return std::shared_ptr<const SceneTemplate>(
        new SceneTemplate(std::move(tree), std::move(name), std::move(context)));
}

template <class Place>
SceneObject* SceneTemplate::build(World& world, Place&& place) const {
    SceneObject& holder = world.createObject("(instantiating " + name_ + ")");
    // Has to come before the build, since a new object is active and components attached below it
    // would wake at once.
    holder.setActive(false);
    SceneObject* copy = SceneBuilder(world, context_).instantiate(tree_, &holder);
    if (copy)
        place(*copy);
    // Has to follow place, because destroying the holder dooms everything still below it.
    world.destroy(holder);
    return copy;
}

SceneObject* SceneTemplate::instantiate(World& world, SceneObject* parent) const {
    return build(world, [parent](SceneObject& copy) { copy.setParent(parent); });
}

SceneObject* SceneTemplate::instantiate(World& world, const Pose& worldPose,
                                        SceneObject* parent) const {
    return build(world, [&worldPose, parent](SceneObject& copy) {
        // The holder stands at the origin unturned: local is world here.
        copy.transform().localPosition = worldPose.position;
        // The scale is not part of this assignment, so the copy keeps the template's own.
        copy.transform().localRotation = worldPose.rotation;
        setParentKeepingWorldPose(copy, parent);
    });
}

}  // namespace keel::platform
