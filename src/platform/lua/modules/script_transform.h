#pragma once

#include <string_view>

#include "platform/lua/lua_value.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {

// A scene object's transform as scripts hold it (Engine.Transform): it refers
// to its scene object by handle, so it is dead once the object is destroyed.
class ScriptTransform {
public:
    explicit ScriptTransform(SceneObject& object) : object_(&object) {}

    // Null once the scene object is destroyed.
    SceneObject* object() const { return object_.get(); }
    ObjectId objectId() const { return object_.id(); }
    // The live scene object for a member's use; throws LuaError with the
    // binding layer's text for a destroyed object otherwise.
    SceneObject& objectFor(std::string_view member, CallSite::Kind kind) const;

private:
    Handle<SceneObject> object_;
};

// A result: the transform of a scene object, nil for none. While scripts hold
// the transform of an object, pushing it again gives that same userdata, so
// transforms compare equal, also raw and as table keys.
struct TransformOf {
    const SceneObject* object = nullptr;
};

namespace detail {
int pushTransform(lua_State* L, const SceneObject* object);
}  // namespace detail

template <>
struct LuaValue<TransformOf> {
    static int push(lua_State* L, const TransformOf& value) {
        return detail::pushTransform(L, value.object);
    }
};

}  // namespace keel::platform
