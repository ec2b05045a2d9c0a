/*
 * Binds GameMgr to Lua as a class derived from Component, through a chain of method and variable
 * registrations. luaData passes through its getter and setter, while the pictures are bound
 * straight to their members. Scripts can also assign Active, the handle that GameMgr's Awake and
 * Start compare themselves with.
 */
#include "startup/game_mgr_lua.h"

#include "platform/lua/lua_class.h"
#include "platform/scene/component.h"
#include "startup/game_mgr.h"

namespace keel {

void registerGameMgr(platform::ClassRegistry& registry) {
    platform::ClassBinder<GameMgr>(registry, "GameMgr")
        .base<platform::Component>()
        .method<&GameMgr::GetIp>("GetIp")
        .method<&GameMgr::GetPort>("GetPort")
        .method<&GameMgr::GetVer>("GetVer")
        .method<&GameMgr::CheckUpdate>("CheckUpdate")
        .method<&GameMgr::RestartLua>("RestartLua")
        .method<&GameMgr::RestartGame>("RestartGame")
        .variable("luaData", &GameMgr::luaData, &GameMgr::setLuaData)
        .staticVariable(
            "Active", [] { return GameMgr::Active; },
            [](platform::Handle<GameMgr> manager) { GameMgr::Active = manager; })
        .variable("login_bg", &GameMgr::login_bg)
        .variable("main_bg", &GameMgr::main_bg)
        .variable("logo", &GameMgr::logo);
}

}  // namespace keel
