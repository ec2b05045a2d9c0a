#include "platform/lua/engine_base.h"

#include "platform/lua/lua_class.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {

void registerEngineBaseClasses(ClassRegistry& registry) {
    ClassBinder<Object>(registry, "Object", Expose::Hidden);
    ClassBinder<SceneObject>(registry, "SceneObject", Expose::Hidden)
        .base<Object>()
        .toText([](SceneObject& o) { return o.name(); });
    ClassBinder<Component>(registry, "Component", Expose::Hidden)
        .base<Object>()
        .readOnly("gameObject", [](Component& c) { return &c.sceneObject(); })
        .variable(
            "enabled", [](Component& c) { return c.enabled(); },
            [](Component& c, bool on) { c.setEnabled(on); })
        .toText([](Component& c) { return c.sceneObject().name() + " (" + c.typeName() + ")"; });
}

}  // namespace keel::platform
