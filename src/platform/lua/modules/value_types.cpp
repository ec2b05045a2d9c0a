#include "platform/lua/modules/value_types.h"

#include <iterator>

#include "platform/lua/lua_vm.h"

namespace keel::platform::detail {
namespace {

struct ValueTypeInfo {
    const char* constructor;  // its name in the prelude's native table
    const char* scriptName;
};

constexpr ValueTypeInfo kValueTypes[] = {
    {"newVector2", "Engine.Vector2"},
    {"newVector3", "Engine.Vector3"},
    {"newColor", "Engine.Color"},
    {"newRect", "Engine.Rect"},
};

// Registry keys (by address) of the constructors once looked up.
char constructorKeys[std::size(kValueTypes)];

int absoluteIndex(lua_State* L, int index) {
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Pushes the raw value of a field of the table at index (absolute).
void pushRawField(lua_State* L, int index, const char* name) {
    lua_pushstring(L, name);  // short names, interned: raises only out of memory
    lua_rawget(L, index);
}

// Pushes the constructor of the type, taking the registry reference to it on
// first use. Raises when the prelude has not run.
void pushConstructor(lua_State* L, ValueType type) {
    const auto which = static_cast<std::size_t>(type);
    void* key = &constructorKeys[which];
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1))
        return;
    lua_pop(L, 1);
    const LuaVm* vm = LuaVm::of(L);
    if (vm)
        vm->frameHooks().push(L);
    else
        lua_pushnil(L);
    if (lua_istable(L, -1))
        pushRawField(L, lua_gettop(L), kValueTypes[which].constructor);
    else
        lua_pushnil(L);
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1))
        luaL_error(L, "%s is not ready: the value types' prelude has not run",
                   kValueTypes[which].scriptName);
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

bool readNumberFields(lua_State* L, int index, const char* const* names, int count, float* out) {
    index = absoluteIndex(L, index);
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    for (int k = 0; k < count; ++k) {
        pushRawField(L, index, names[k]);
        const bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
        if (isNumber)
            out[k] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        if (!isNumber)
            return false;
    }
    return true;
}

bool readOptionalNumberField(lua_State* L, int index, const char* name, float* out) {
    index = absoluteIndex(L, index);
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    pushRawField(L, index, name);
    const int type = lua_type(L, -1);
    if (type == LUA_TNUMBER)
        *out = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return type == LUA_TNUMBER || type == LUA_TNIL;
}

void rawPushValueType(lua_State* L, ValueType type, const float* values, int count) {
    luaL_checkstack(L, count + 4, "no room for a value");
    pushConstructor(L, type);
    for (int k = 0; k < count; ++k)
        lua_pushnumber(L, static_cast<lua_Number>(values[k]));
    lua_call(L, count, 1);
}

}  // namespace keel::platform::detail
