#pragma once

// The Lua 5.1 C API, shared by LuaJIT and the reference VM.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
}
