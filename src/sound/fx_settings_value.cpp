/*
 * Represents the FXSettings enum in Lua as tagged userdata behind a read-only table.
 * installFXSettingsTable runs installJob in protected mode, which creates the metatable, one
 * userdata for each name, and the table scripts see. fxSettingsCodeAt later recognises a value by
 * that same metatable, found in the registry under the address of kMetatableKey.
 */
#include "sound/fx_settings_value.h"

#include <cstdint>

#include "platform/lua/lua_protect.h"

namespace keel {
namespace {

// The registry key of the values' metatable: this variable's address.
const char kMetatableKey = 0;

struct Named {
    const char* name;
    SoundManager::FXSettings value;
};

// The codes must not be negative, because fxSettingsCodeAt uses -1 for a value that is not an
// FXSettings.
constexpr Named kValues[] = {
    {"FX_Normal", SoundManager::FXSettings::FX_Normal},
    {"FX_StopBGM", SoundManager::FXSettings::FX_StopBGM},
    {"FX_StopBGMAuto", SoundManager::FXSettings::FX_StopBGMAuto},
    {"FX_Skill", SoundManager::FXSettings::FX_Skill},
};

struct ValueBox {
    std::int32_t code;
};

int valueToString(lua_State* L) {
    const int code = detail::fxSettingsCodeAt(L, 1);
    for (const Named& named : kValues) {
        if (static_cast<int>(named.value) == code) {
            lua_pushstring(L, named.name);
            return 1;
        }
    }
    lua_pushstring(L, "FXSettings");
    return 1;
}

int refuseWrite(lua_State* L) {
    return luaL_error(L, "SoundManager.FXSettings is read-only");
}

// Stack: 1 the class table. Leaves nothing.
int installJob(lua_State* L, void*) {
    // The values' metatable.
    lua_newtable(L);
    lua_pushcfunction(L, &valueToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushstring(L, "FXSettings");
    // Lua's getmetatable now returns this text instead of the table. The C function
    // lua_getmetatable ignores the field, so the identity check still sees the real metatable.
    lua_setfield(L, -2, "__metatable");
    lua_pushlightuserdata(L, const_cast<char*>(&kMetatableKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    const int valueMeta = lua_gettop(L);

    // The values, by name.
    lua_newtable(L);
    const int values = lua_gettop(L);
    for (const Named& named : kValues) {
        auto* box = static_cast<ValueBox*>(lua_newuserdata(L, sizeof(ValueBox)));
        box->code = static_cast<std::int32_t>(named.value);
        lua_pushvalue(L, valueMeta);
        lua_setmetatable(L, -2);
        lua_setfield(L, values, named.name);
    }

    // The read-only face: an empty table that reads through to the values.
    lua_newtable(L);
    // __newindex runs only for absent keys. The visible table stays empty, so even an assignment
    // to FX_Normal reaches refuseWrite; values stored in it directly could be overwritten.
    lua_newtable(L);
    lua_pushvalue(L, values);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &refuseWrite);
    lua_setfield(L, -2, "__newindex");
    lua_pushstring(L, "FXSettings");
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pushstring(L, "FXSettings");
    // Puts the key below the table, the order lua_rawset expects.
    lua_insert(L, -2);
    lua_rawset(L, 1);
    lua_settop(L, 1);
    return 0;
}

}  // namespace

void installFXSettingsTable(lua_State* L, int classTableRef) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, classTableRef);
    if (platform::protectedRun(L, &installJob, nullptr, 1, 0) != 0)
        throw platform::LuaError(platform::popErrorText(L));
}

namespace detail {

int fxSettingsCodeAt(lua_State* L, int index) {
    // Light userdata has another type code and is refused here as well. The size is compared
    // before the block is read as a ValueBox.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(ValueBox))
        return -1;
    if (!lua_getmetatable(L, index))
        return -1;
    // Before installation the registry gives nil here, which equals no metatable, so the answer is
    // -1.
    lua_pushlightuserdata(L, const_cast<char*>(&kMetatableKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    // Removes both metatables. A negative index then points at the same value again for the read
    // below.
    lua_pop(L, 2);
    if (!ours)
        return -1;
    return static_cast<const ValueBox*>(lua_touserdata(L, index))->code;
}

}  // namespace detail
}  // namespace keel
