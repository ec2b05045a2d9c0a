/*
 * Gives scripts one userdata per scene object's transform for as long as they hold it.
 * pushTransform looks in a weak registry table keyed by the object's slot index, and on a miss
 * makes a new userdata and stores it there. Both steps run as protected jobs sharing one CacheJob,
 * so a Lua error inside them surfaces as a C++ LuaError. Members called on a held transform reach
 * the scene object through objectFor.
 */
#include "platform/lua/modules/script_transform.h"

#include <memory>
#include <string>

namespace keel::platform {

SceneObject& ScriptTransform::objectFor(std::string_view member, CallSite::Kind kind) const {
    SceneObject* object = object_.get();
    if (!object)
        CallSite{"Transform", std::string(member), kind}.destroyedObject("Transform");
    return *object;
}

namespace detail {
namespace {

// Registry key of the weak table: scene object slot -> its transform's userdata.
char transformCacheKey;

struct CacheJob {
    ObjectId id;
    const ClassInfo* cls;
    // Null during the lookup; set to the caller's local pointer before pushAndCache dereferences
    // it.
    const std::shared_ptr<ScriptTransform>* made;
};

// Pushes the cache table, made on first use.
void pushCache(lua_State* L) {
    lua_pushlightuserdata(L, &transformCacheKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    // This second table is the metatable; its weak values let an unused transform be collected
    // although the cache still lists it.
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &transformCacheKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes the userdata cached for the object, or nil.
int findCached(lua_State* L, void* data) {
    const auto* job = static_cast<const CacheJob*>(data);
    pushCache(L);
    lua_rawgeti(L, -1, static_cast<int>(job->id.index));
    const BoundObject* bound = toBoundObject(L, -1);
    // The key is the slot index alone, so the entry may belong to an earlier object in that slot;
    // comparing the whole id turns that into a miss. The class check comes first because the cast
    // is valid only for a ScriptTransform.
    const bool same = bound && job->cls && bound->cls == job->cls &&
                      static_cast<const ScriptTransform*>(bound->pointer())->objectId() == job->id;
    if (!same) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_remove(L, -2);
    return 1;
}

// Pushes a new transform userdata and caches it.
int pushAndCache(lua_State* L, void* data) {
    const auto* job = static_cast<const CacheJob*>(data);
    LuaValue<std::shared_ptr<ScriptTransform>>::rawPush(L, *job->made);
    pushCache(L);
    // The original stays on the stack as the result, which also keeps it alive while the cache
    // refers to it only weakly.
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, static_cast<int>(job->id.index));
    lua_pop(L, 1);
    return 1;
}

}  // namespace

int pushTransform(lua_State* L, const SceneObject* object) {
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    const ClassRegistry* registry = ClassRegistry::of(L);
    CacheJob job{object->objectId(), registry ? registry->find(typeid(ScriptTransform)) : nullptr,
                 nullptr};
    if (protectedRun(L, findCached, &job, 0, 1) != 0)
        throw LuaError(popErrorText(L));
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);
    const auto made = std::make_shared<ScriptTransform>(const_cast<SceneObject&>(*object));
    job.made = &made;
    if (protectedRun(L, pushAndCache, &job, 0, 1) != 0)
        throw LuaError(popErrorText(L));
    return 1;
}

}  // namespace detail
}  // namespace keel::platform
