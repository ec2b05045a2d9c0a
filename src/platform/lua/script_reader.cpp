#include "platform/lua/script_reader.h"

#include <algorithm>

#include "platform/fs/files.h"
#include "platform/lua/lua_protect.h"
#include "platform/lua/lua_value.h"
#include "platform/lua/lua_vm.h"

namespace keel::platform {

std::string missingScriptText(std::string_view name) {
    return "cannot find script '" + std::string(name) + "'";
}

ScriptReader folderScriptReader(std::filesystem::path root) {
    return [root = std::move(root)](std::string_view name) -> std::optional<ScriptSource> {
        std::string script(name);
        if (script.ends_with(".lua"))
            script.resize(script.size() - 4);
        script += ".lua";
        std::optional<Bytes> bytes = readWholeFile((root / script).string());
        if (!bytes)
            return std::nullopt;
        return ScriptSource{std::string(bytes->begin(), bytes->end()), script};
    };
}

namespace detail {

int loadThroughReader(lua_State* L, std::string_view name) {
    const LuaVm* vm = LuaVm::of(L);
    std::optional<ScriptSource> source;
    if (vm && vm->scriptReader())
        source = vm->scriptReader()(name);
    if (!source)
        throw LuaError(missingScriptText(name));
    const bool whereFound = vm->settings().openDebugger && !source->chunkName.empty();
    const std::string chunkName = "@" + (whereFound ? source->chunkName : std::string(name));
    return luaL_loadbuffer(L, source->code.data(), source->code.size(), chunkName.c_str());
}

namespace {

std::string_view scriptNameArgument(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING)
        throw LuaError("bad argument #1 (script name expected)");
    return stringAt(L, 1);
}

// package.loaders entry: the reader's script for a module, or a Lua error
// naming the script.
int searchScript(lua_State* L) {
    std::string name(scriptNameArgument(L));
    std::replace(name.begin(), name.end(), '.', '/');
    if (loadThroughReader(L, name) != 0)
        throw LuaError(popErrorText(L));
    return 1;
}

int loadNamedScript(lua_State* L) {
    if (loadThroughReader(L, scriptNameArgument(L)) != 0)
        throw LuaError(popErrorText(L));
    return 1;
}

// dofile(name): the chunk runs in this frame, which holds no C++ object, so its
// errors travel on to the caller as they are.
int doFile(lua_State* L) {
    lua_settop(L, 1);
    if (runGuarded(L, loadNamedScript) == kRaiseError)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// loadfile(name): the chunk, or nil and the message when it does not compile.
int loadFile(lua_State* L) {
    if (loadThroughReader(L, scriptNameArgument(L)) != 0) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

}  // namespace

void installScriptFunctions(lua_State* L) {
    lua_pushcfunction(L, doFile);
    lua_setglobal(L, "dofile");
    lua_pushcfunction(L, luaEntry<loadFile>);
    lua_setglobal(L, "loadfile");
    // Keep the preload searcher; every other searcher gives way to the reader.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_pushcfunction(L, luaEntry<searchScript>);
    lua_rawseti(L, -2, 2);
    for (int i = static_cast<int>(lua_objlen(L, -1)); i > 2; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 2);
}

}  // namespace detail
}  // namespace keel::platform
