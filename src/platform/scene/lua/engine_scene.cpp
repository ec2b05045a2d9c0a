/*
 * Registers what scripts use to reach the scene: the base classes in the Engine table, the
 * Transform class, and scene loading. The base classes go first, because a missing one throws
 * before Transform is bound and before the transform member is added to scene objects and
 * components. Transform's members do not keep a scene object; they ask objectFor for it at each
 * call, passing the name of the member in use. The functions that write to Lua tables directly run
 * under protectedRun, and a failure there is thrown on as LuaError.
 */
#include "platform/scene/lua/engine_scene.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "platform/lua/engine_base.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/modules/class_extension.h"
#include "platform/lua/modules/script_transform.h"
#include "platform/lua/modules/value_types.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

using Kind = CallSite::Kind;

// ---- the engine's base classes ------------------------------------------------

struct ExposeJob {
    // Borrowed text: the job lives on the caller's stack and is used only until protectedRun
    // returns.
    const char* field;
    int tableRef;
};

// Pushing strings and creating tables can raise a Lua error, so this must run under protectedRun.
// It leaves the stack as it found it.
int exposeInEngineTable(lua_State* L, void* data) {
    const auto* job = static_cast<const ExposeJob*>(data);
    lua_pushliteral(L, "Engine");
    lua_rawget(L, LUA_GLOBALSINDEX);
    // Whatever the global Engine holds, if it is not a table it is replaced by a new one.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushliteral(L, "Engine");
        // lua_rawset takes this second reference off the stack, so the new table itself stays on
        // top for the write below.
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    lua_pushstring(L, job->field);
    lua_rawgeti(L, LUA_REGISTRYINDEX, job->tableRef);
    // The stack holds the Engine table, the field name and the class table, in that order, so -3
    // is the Engine table.
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 0;
}

// Engine[field] = the class table of a class the binding layer registered.
void exposeInEngine(ClassRegistry& registry, std::type_index type, const char* field) {
    const ClassInfo* cls = registry.find(type);
    // A missing class means a wrong order of registration at start-up and no mistake in a script,
    // hence logic_error and not LuaError.
    if (!cls)
        throw std::logic_error(
            "the engine's base classes must be registered before the Engine module");
    ExposeJob job{field, cls->tableRef};
    lua_State* L = registry.state();
    if (protectedRun(L, exposeInEngineTable, &job, 0, 0) != 0)
        throw LuaError(popErrorText(L));
}

// ---- transforms ------------------------------------------------------------------

void setParent(ScriptTransform& transform, ScriptTransform* parent, const char* member, Kind kind) {
    SceneObject& child = transform.objectFor(member, kind);
    SceneObject* newParent = parent ? parent->object() : nullptr;
    // A null parent is passed on as no parent. A Transform whose scene object is gone also yields
    // a null object, so it is told apart here; otherwise the child would silently lose its parent.
    if (parent && !newParent)
        throw LuaError("cannot set the parent of '" + child.name() +
                       "' to a destroyed scene object's Transform");
    child.setParent(newParent);
}

TransformOf childAt(ScriptTransform& transform, int index) {
    const SceneObject& object = transform.objectFor("GetChild", Kind::Method);
    const auto& children = object.children();
    // Indexes count from 0, unlike Lua's own lists: with three children, 0 to 2 are accepted and 3
    // throws.
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
        throw LuaError("child index " + std::to_string(index) + " out of range (childCount " +
                       std::to_string(children.size()) + ")");
    }
    return TransformOf{children[static_cast<std::size_t>(index)]};
}

// Vector variables of the transform: get and set through the live object.
template <class Get, class Set>
void vectorVariable(ClassBinder<ScriptTransform>& binder, const char* name, Get get, Set set) {
    // The lambdas keep the name's pointer and not its text, so the name must last as long as the
    // binding; the callers pass string literals.
    binder.variable(
        name, [name, get](ScriptTransform& t) { return get(t.objectFor(name, Kind::Variable)); },
        [name, set](ScriptTransform& t, Vec3 value) {
            set(t.objectFor(name, Kind::Variable), value);
        });
}

// "name (Transform)", or nil once the scene object is gone.
int transformToString(lua_State* L) {
    // Scripts can call a metamethod with any argument, so the value is checked before the cast. A
    // value that is not a bound object ends in nil, just as a transform without its scene object
    // does.
    const BoundObject* bound = toBoundObject(L, 1);
    const auto* transform = bound ? static_cast<const ScriptTransform*>(bound->cls->castTo(
                                        bound->pointer(), typeid(ScriptTransform)))
                                  : nullptr;
    const SceneObject* object = transform ? transform->object() : nullptr;
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    pushStringProtected(L, object->name() + " (Transform)");
    return 1;
}

// Run under protectedRun because creating the key and the function can raise a Lua error. The data
// is the caller's int, read only during the run.
int setToString(lua_State* L, void* data) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, *static_cast<const int*>(data));
    lua_pushliteral(L, "__tostring");
    lua_pushcfunction(L, luaEntry<transformToString>);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 0;
}

void registerTransform(ClassRegistry& registry) {
    ClassBinder<ScriptTransform> binder(registry, "Engine.Transform");
    // position goes through the scene object's own accessors, while the two local vectors below
    // read and write its transform data directly.
    vectorVariable(
        binder, "position", [](SceneObject& o) { return o.position(); },
        [](SceneObject& o, Vec3 v) { o.setPosition(v); });
    vectorVariable(
        binder, "localPosition", [](SceneObject& o) { return o.transform().localPosition; },
        [](SceneObject& o, Vec3 v) { o.transform().localPosition = v; });
    vectorVariable(
        binder, "localScale", [](SceneObject& o) { return o.transform().localScale; },
        [](SceneObject& o, Vec3 v) { o.transform().localScale = v; });
    binder
        .variable(
            "parent",
            [](ScriptTransform& t) {
                return TransformOf{t.objectFor("parent", Kind::Variable).parent()};
            },
            [](ScriptTransform& t, ScriptTransform* parent) {
                // Assigning parent and calling SetParent share one helper; the name and the Kind
                // tell objectFor which of the two the script used.
                setParent(t, parent, "parent", Kind::Variable);
            })
        .method("SetParent",
                [](ScriptTransform& t, ScriptTransform* parent) {
                    setParent(t, parent, "SetParent", Kind::Method);
                })
        .readOnly("childCount",
                  [](ScriptTransform& t) {
                      return static_cast<int>(
                          t.objectFor("childCount", Kind::Variable).children().size());
                  })
        .method<&childAt>("GetChild")
        .method("Find",
                [](ScriptTransform& t, const std::string& path) {
                    return TransformOf{t.objectFor("Find", Kind::Method).findChild(path)};
                })
        .readOnly("gameObject", [](ScriptTransform& t) -> SceneObject& {
            return t.objectFor("gameObject", Kind::Variable);
        });
    lua_State* L = registry.state();
    // A local copy, so the run gets a plain pointer to an int that outlives it.
    int tableRef = binder.info().tableRef;
    if (protectedRun(L, setToString, &tableRef, 0, 0) != 0)
        throw LuaError(popErrorText(L));

    // These extend classes that already exist. registerEngineScene has looked up both by this
    // point, so neither can be missing here.
    ClassExtension<SceneObject>(registry).readOnly("transform",
                                                   [](SceneObject& o) { return TransformOf{&o}; });
    // sceneObject() dereferences the owner, so the component must be attached.
    ClassExtension<Component>(registry).readOnly(
        "transform", [](Component& c) { return TransformOf{&c.sceneObject()}; });
}

// ---- scene loading ---------------------------------------------------------------

std::shared_ptr<SceneLoadRequest> loadAsync(const std::string& name, bool additive) {
    // The world is looked up at each call and not at registration, so a load goes to the world
    // that is current when the script asks.
    return SceneManager::shared().loadSceneAsync(
        currentWorld(), name, additive ? SceneLoadMode::Additive : SceneLoadMode::Single);
}

std::shared_ptr<SceneLoadRequest> loadAsync(int buildIndex, bool additive) {
    return SceneManager::shared().loadSceneAsync(
        currentWorld(), buildIndex, additive ? SceneLoadMode::Additive : SceneLoadMode::Single);
}

void registerSceneLoading(ClassRegistry& registry) {
    ClassBinder<AsyncOperation>(registry, "Engine.AsyncOperation")
        .readOnly("isDone", [](AsyncOperation& op) { return op.isDone(); })
        .readOnly("progress", [](AsyncOperation& op) { return op.progress(); });
    // With AsyncOperation as its base, the request that LoadSceneAsync returns offers isDone and
    // progress without binding them again.
    ClassBinder<SceneLoadRequest>(registry, "Engine.SceneLoadOperation", Expose::Hidden)
        .base<AsyncOperation>();
    // LoadScene takes a build index alone and uses Single mode. LoadSceneAsync takes a name or a
    // build index, with an optional second argument: true loads in Additive mode, while false or
    // leaving it out means Single.
    LibraryBinder(registry, "Engine.SceneManager")
        .function("LoadScene",
                  [](int buildIndex) {
                      SceneManager::shared().loadScene(currentWorld(), buildIndex,
                                                       SceneLoadMode::Single);
                  })
        .function(
            "LoadSceneAsync",
            overloads(
                [](const std::string& name) { return loadAsync(name, false); },
                [](int buildIndex) { return loadAsync(buildIndex, false); },
                [](const std::string& name, bool additive) { return loadAsync(name, additive); },
                [](int buildIndex, bool additive) { return loadAsync(buildIndex, additive); }));
}

}  // namespace

void registerEngineScene(ClassRegistry& registry) {
    exposeInEngine(registry, typeid(Object), "Object");
    exposeInEngine(registry, typeid(SceneObject), "SceneObject");
    exposeInEngine(registry, typeid(Component), "Component");
    registerTransform(registry);
    registerSceneLoading(registry);
}

}  // namespace keel::platform
