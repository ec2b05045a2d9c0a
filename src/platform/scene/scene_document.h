#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/json/json.h"

namespace keel::platform {

// The deepest a tree of scene objects in a scene or template may go: a root
// and 99 levels of children below it. The builder walks trees recursively, and
// this keeps the walk well inside a small stack.
inline constexpr std::size_t kMaxSceneObjectDepth = 100;

// Checks the shape of the documents that scenes and templates are made of:
//   object := { "name": text, "active": bool, "position": [x,y,z], "rotation": [x,y,z],
//               "scale": [x,y,z],
//               "components": [ { "type": text, "fields": {...} } ],
//               "children": [ object... ] }       (every member optional but "type")
//   scene  := { "name": text, "objects": [ object... ] }
// Coordinates are numbers within the range of a float; "rotation" holds Euler
// angles in degrees (see rotation.h). Members not listed are
// ignored. A component's fields are not checked here: they belong to the
// component types the player registers.
//
// Each returns nothing for a sound document, or the first fault as one short
// line naming where it is, e.g.
//   objects[0].children[2]: "name" must be a text
// Neither throws, and neither recurses deeper than kMaxSceneObjectDepth.
std::optional<std::string> sceneDocumentFault(const Json& scene);
std::optional<std::string> templateFault(const Json& tree);

}  // namespace keel::platform
