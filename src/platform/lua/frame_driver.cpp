#include "platform/lua/frame_driver.h"

#include "platform/log/log.h"
#include "platform/lua/lua_protect.h"
#include "platform/lua/lua_value.h"

namespace keel::platform {
namespace {

int logErrorLine(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING)
        throw LuaError("logError expects a text");
    logError(detail::stringAt(L, 1));
    return 0;
}

int makeNatives(lua_State* L, void*) {
    lua_newtable(L);
    lua_pushcfunction(L, luaEntry<logErrorLine>);
    lua_setfield(L, -2, "logError");
    return 1;
}

// The value types (Engine.Vector2, ...): run right after the prelude with the
// same native table, to which they add their constructors.
constexpr std::string_view kValuesScript = "keel_values.lua";

}  // namespace

LuaCallResult startPrelude(LuaVm& vm) {
    std::string error;
    LuaFunctionRef prelude = vm.loadScript(kPreludeScript, &error);
    if (!prelude.alive())
        return LuaCallResult::failure(error);
    LuaFunctionRef values = vm.loadScript(kValuesScript, &error);
    if (!values.alive())
        return LuaCallResult::failure(error);
    lua_State* L = vm.state();
    LuaTableRef natives;
    {
        StackGuard guard(L);
        if (protectedRun(L, makeNatives, nullptr, 0, 1) != 0)
            return LuaCallResult::failure(popErrorText(L));
        natives = LuaTableRef::fromStack(L, -1);
    }
    LuaCallResult result = prelude.call(natives);
    if (result.ok())
        result = values.call(natives);
    if (result.ok())
        vm.setFrameHooks(natives);
    return result;
}

LuaFrameDriver::LuaFrameDriver(LuaVm& vm)
    : hooks_(vm.frameHooks(), {"update", "lateUpdate", "fixedUpdate", "stop"}) {}

void LuaFrameDriver::update(double deltaTime, double unscaledDeltaTime) {
    hooks_.callOrLog(kUpdate, deltaTime, unscaledDeltaTime);
}

void LuaFrameDriver::lateUpdate() {
    hooks_.callOrLog(kLateUpdate);
}

void LuaFrameDriver::fixedUpdate() {
    hooks_.callOrLog(kFixedUpdate);
}

void LuaFrameDriver::stop() {
    hooks_.callOrLog(kStop);
    hooks_.clear();
}

}  // namespace keel::platform
