#include "platform/lua/engine_base.h"

#include <memory>
#include <string>

#include "platform/json/json.h"
#include "platform/lua/lua_class.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/task/task.h"

namespace keel::platform {

World& currentWorld() {
    World* world = World::current();
    if (!world)
        throw LuaError("no world is running");
    return *world;
}

namespace {

// The world has delayed destroys for scene objects only; a component's waits
// in a task of its own that no scene object owns.
Task destroyAfter(Handle<Component> component, double seconds) {
    co_await Seconds{seconds};
    if (Component* c = component.get())
        c->world().destroy(*c);
}

// Destroy(obj[, delay]): scene objects and components; nil and objects
// already destroyed are ignored.
void destroyObject(Object* object, double delaySeconds) {
    if (!object)
        return;
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
        sceneObject->world().destroy(*sceneObject, delaySeconds);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        World& world = component->world();
        if (delaySeconds > 0.0)
            world.tasks().start(nullptr, destroyAfter(Handle<Component>(component), delaySeconds));
        else
            world.destroy(*component);
    } else {
        throw LuaError("only scene objects and components can be destroyed");
    }
}

SceneObject& sceneObjectOf(Object* object) {
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object))
        return *sceneObject;
    if (auto* component = dynamic_cast<Component*>(object))
        return component->sceneObject();
    throw LuaError(object ? "only scene objects and components can be kept across scene loads"
                          : "no object to keep across scene loads");
}

// The first component whose type has that name, as scenes and scripts name it.
Component* componentNamed(const SceneObject& object, const std::string& typeName) {
    for (const auto& component : object.components()) {
        if (component->typeName() == typeName)
            return component.get();
    }
    return nullptr;
}

Component& addComponentNamed(SceneObject& object, const std::string& typeName) {
    const ComponentRegistry& types = ComponentRegistry::shared();
    if (!types.contains(typeName))
        throw LuaError("unknown component type '" + typeName + "'");
    std::unique_ptr<Component> component = types.make(typeName, Json());
    if (!component)
        throw LuaError("component type '" + typeName + "' could not be made");
    return object.addComponent(std::move(component));
}

void registerSceneObject(ClassRegistry& registry) {
    ClassBinder<SceneObject>(registry, "SceneObject", Expose::Hidden)
        .base<Object>()
        .constructor([](const std::string& name) -> SceneObject& {
            return currentWorld().createObject(name);
        })
        .staticFunction("Find",
                        [](const std::string& name) -> SceneObject* {
                            World* world = World::current();
                            return world ? world->find(name) : nullptr;
                        })
        .staticFunction("Destroy", overloads([](Object* object) { destroyObject(object, 0.0); },
                                             [](Object* object, double delaySeconds) {
                                                 destroyObject(object, delaySeconds);
                                             }))
        .staticFunction("KeepAcrossSceneLoads",
                        [](Object* object) {
                            SceneObject& sceneObject = sceneObjectOf(object);
                            sceneObject.world().keepAcrossSceneLoads(sceneObject);
                        })
        .variable(
            "name", [](SceneObject& o) -> const std::string& { return o.name(); },
            [](SceneObject& o, std::string name) { o.setName(std::move(name)); })
        .readOnly("activeSelf", [](SceneObject& o) { return o.activeSelf(); })
        .readOnly("activeInHierarchy", [](SceneObject& o) { return o.activeInHierarchy(); })
        .method("SetActive", [](SceneObject& o, bool active) { o.setActive(active); })
        .method<&componentNamed>("GetComponent")
        .method<&addComponentNamed>("AddComponent")
        .method("FindChild",
                [](SceneObject& o, const std::string& path) { return o.findChild(path); })
        .toText([](SceneObject& o) { return o.name(); });
}

}  // namespace

void registerEngineBaseClasses(ClassRegistry& registry) {
    ClassBinder<Object>(registry, "Object", Expose::Hidden);
    registerSceneObject(registry);
    ClassBinder<Component>(registry, "Component", Expose::Hidden)
        .base<Object>()
        .readOnly("gameObject", [](Component& c) { return &c.sceneObject(); })
        .variable(
            "enabled", [](Component& c) { return c.enabled(); },
            [](Component& c, bool on) { c.setEnabled(on); })
        .toText([](Component& c) { return c.sceneObject().name() + " (" + c.typeName() + ")"; });
}

}  // namespace keel::platform
