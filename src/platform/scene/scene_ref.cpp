/*
 * Resolves a path by matching its first part against ancestors or scene roots and giving the rest
 * to findChild. Nothing is cached, so each call sees the tree as it is at that moment.
 */
#include "platform/scene/scene_ref.h"

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

struct SplitPath {
    std::string_view first;
    std::string_view rest;
};

// "Menu/Panel/Ok" gives "Menu" and "Panel/Ok"; "Menu" alone gives an empty rest, for which
// findChild returns the starting object. Both views point into the caller's text, which must
// outlive them.
SplitPath split(std::string_view path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return {path, {}};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

SceneObject* nearestAncestor(const SceneObject& from, SplitPath path) {
    for (const SceneObject* node = &from; node; node = node->parent()) {
        if (node->name() == path.first)
            return node->findChild(path.rest);
    }
    return nullptr;
}

SceneObject* belowAnyAncestor(const SceneObject& from, SplitPath path) {
    for (const SceneObject* node = &from; node; node = node->parent()) {
        if (node->name() == path.first) {
            if (SceneObject* found = node->findChild(path.rest))
                return found;
        }
    }
    return nullptr;
}

SceneObject* belowAnySceneRoot(const SceneObject& from, SplitPath path) {
    for (const SceneObject* root : from.world().roots()) {
        // roots() covers every scene in the World, so the scene number has to match too.
        if (root->scene() == from.scene() && root->name() == path.first) {
            if (SceneObject* found = root->findChild(path.rest))
                return found;
        }
    }
    return nullptr;
}

}  // namespace

SceneObject* objectAtPath(const SceneObject& from, PathStart start, std::string_view path) {
    switch (start) {
        case PathStart::Object:
            return from.findChild(path);
        case PathStart::NearestAncestor:
            return nearestAncestor(from, split(path));
        case PathStart::AncestorOrSceneRoot:
            if (SceneObject* found = belowAnyAncestor(from, split(path)))
                return found;
            return belowAnySceneRoot(from, split(path));
        case PathStart::SceneRoot:
            return belowAnySceneRoot(from, split(path));
    }
    return nullptr;
}

SceneRef SceneRef::controlTarget(std::string_view text) {
    // findChild would look for a child called ".", so it is turned into the empty path here; ""
    // gets the same result from the last return.
    if (text == ".")
        return {PathStart::Object, {}};
    if (text.starts_with('/'))
        return {PathStart::NearestAncestor, std::string(text.substr(1))};
    return {PathStart::Object, std::string(text)};
}

}  // namespace keel::platform
