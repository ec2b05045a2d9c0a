#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keel::platform {

class SceneObject;

// Where an object path starts. A path is parts separated by "/"; below a
// starting object each part names the first child of that name (a trailing
// "/" adds nothing, an empty part in between names a child called ""). An
// "ancestor" is the referring object itself or one above it.
enum class PathStart : std::uint8_t {
    // The whole path goes below the referring object; "" is that object.
    Object,
    // The first part names the nearest ancestor of that name; the rest goes
    // below it.
    NearestAncestor,
    // The first part names an ancestor of that name (nearest first), else a
    // root of the referring object's scene; the first of them below which
    // the rest exists.
    AncestorOrSceneRoot,
    // The first part names a root of the referring object's scene; the
    // first root of that name below which the rest exists.
    SceneRoot,
};

// The object that path names from `from`, or none. Destroying objects are
// found below a starting object and as ancestors until the destroy pass
// frees them; a destroying root is no starting point.
SceneObject* objectAtPath(const SceneObject& from, PathStart start, std::string_view path);

// A scene object named by a path from the object that refers to it. Fields
// read the path when the document is built and resolve it once every object
// of the document exists.
struct SceneRef {
    PathStart start = PathStart::Object;
    std::string path;

    // A control's target as documents write it: "" or "." is the control's
    // own object, "/Name/a/b" starts at the nearest ancestor Name, anything
    // else goes below the object.
    static SceneRef controlTarget(std::string_view text);

    SceneObject* resolve(const SceneObject& from) const { return objectAtPath(from, start, path); }
};

}  // namespace keel::platform
