#include "platform/lua/lua_entry.h"

namespace keel::platform::detail {
namespace {

char entryStateKey;
char tooDeepKey;

int install(lua_State* L, void* state) {
    lua_pushlightuserdata(L, &entryStateKey);
    lua_pushlightuserdata(L, state);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &tooDeepKey);
    lua_pushfstring(L, "C stack overflow: more than %d calls nested through the bindings",
                    EntryState::kMaxDepth);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

}  // namespace

void installEntryState(lua_State* L, EntryState* state) {
    if (protectedRun(L, install, state, 0, 0) != 0)
        throw LuaError(popErrorText(L));
}

EntryState* entryStateOf(lua_State* L) {
    lua_pushlightuserdata(L, &entryStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* state = static_cast<EntryState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return state;
}

void pushTooDeep(lua_State* L) {
    lua_pushlightuserdata(L, &tooDeepKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

int raiseTooDeep(lua_State* L) {
    pushTooDeep(L);
    return lua_error(L);
}

}  // namespace keel::platform::detail
