#pragma once

#include <string>

#include "platform/lua/lua_protect.h"
#include "platform/lua/lua_value.h"

namespace keel::platform {

// The identity of a Lua function handed to member, by which a listener made
// from it is found again; throws LuaError when fn is no function.
inline const void* functionKey(LuaAny fn, const char* member) {
    if (fn.type() != LUA_TFUNCTION)
        throw LuaError(std::string(member) + " expects a function");
    return lua_topointer(fn.L, fn.index);
}

}  // namespace keel::platform
