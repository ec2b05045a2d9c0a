#pragma once

#include <string>
#include <string_view>

#include "platform/json/json.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/object.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_ref.h"

namespace keel {

// References from one component to other engine objects of the same scene or
// template. A document cannot hold object identities, so it names objects by
// path, and the component resolves the path once it is awake (every object of
// its document exists by then).
//
// A path is "Name/child/..." whose first part names an ancestor of the
// referring object (nearest first) or else a root of its scene; the rest is a
// path below it (PathStart::AncestorOrSceneRoot). A reference in a document
// is one of
//   "Name/child"                                 the scene object there
//   {"path": "Name/child", "component": "Type"}  the component of that type on it
//   {"asset": "name"}                            an asset of the document's bundle
struct EngineObjectRef {
    platform::SceneRef object;
    std::string component;  // empty: the scene object itself
    platform::Handle<platform::Object> asset;

    bool empty() const { return object.path.empty() && !asset; }
    // Throws std::invalid_argument when the value is none of the three forms.
    static EngineObjectRef parse(const platform::Json& value,
                                 const platform::BuildContext& context);
};

// The first component on the object whose type name is typeName, or none.
platform::Component* componentNamed(const platform::SceneObject& object, std::string_view typeName);

// What the reference names as seen from `from`, or none.
platform::Object* resolve(const EngineObjectRef& ref, const platform::SceneObject& from);

}  // namespace keel
