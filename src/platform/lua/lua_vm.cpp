/*
 * Builds, runs and closes one Lua state. The constructor opens the libraries inside lua_cpcall,
 * then installs the protection and creates the class registry; a failure in any of these steps
 * closes the state again. Code takes one of two routes: runString compiles the text it is given,
 * while runScript gets a function handle from loadScript and calls that. Once dispose has cleared
 * L_, the run, load and global lookup methods return empty results.
 */
#include "platform/lua/lua_vm.h"

#include "platform/lua/lua_value.h"

#include <stdexcept>

#include "platform/log/log.h"
#include "platform/lua/lua_protect.h"

namespace keel::platform {
namespace {

// Only the address matters: it is the registry key under which openLibraries stores the VM and
// LuaVm::of finds it.
char vmKey;

// print(...): tostring of each argument, tab-joined, as one info line.
int print(lua_State* L) {
    const int count = lua_gettop(L);
    // With 3 arguments the peak is 7 extra slots: tostring, four finished pieces, then the
    // function and argument of the last call. 2 * 3 + 2 covers that.
    luaL_checkstack(L, 2 * count + 2, "too many arguments to print");
    lua_getglobal(L, "tostring");
    const int tostring = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            lua_pushliteral(L, "\t");
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        // Scripts can replace tostring. A result that is neither string nor number becomes "nil",
        // because the concatenation below counts on one usable piece per argument.
        if (!lua_isstring(L, -1)) {
            lua_pop(L, 1);
            lua_pushliteral(L, "nil");
        }
    }
    // Three arguments make 3 texts and 2 tabs, so 5 pieces; with no arguments, concatenating 0
    // values pushes an empty string.
    lua_concat(L, count > 0 ? 2 * count - 1 : 0);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    const int status = detail::runGuarded(L, [text, length](lua_State*) {
        logInfo(std::string_view(text, length));
        return 0;
    });
    if (status == detail::kRaiseError)
        return lua_error(L);
    return 0;
}

int openLibraries(lua_State* L) {
    void* vm = lua_touserdata(L, 1);
    // Stored before the libraries open, so LuaVm::of already works during the rest of the setup.
    lua_pushlightuserdata(L, &vmKey);
    lua_pushlightuserdata(L, vm);
    lua_rawset(L, LUA_REGISTRYINDEX);

    luaL_openlibs(L);
    // LPeg registers itself as the global "lpeg" and in package.loaded.
    lua_pushcfunction(L, luaopen_lpeg);
    lua_call(L, 0, 0);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushcfunction(L, luaopen_cjson);
    lua_call(L, 0, 1);
    lua_setfield(L, -2, "cjson");
    lua_pushcfunction(L, luaopen_cjson_safe);
    lua_call(L, 0, 1);
    lua_setfield(L, -2, "cjson.safe");
    lua_pop(L, 2);

    lua_pushcfunction(L, print);
    lua_setglobal(L, "print");
    detail::installScriptFunctions(L);
    return 0;
}

// lua_gettable honours a metatable on the globals table, so this read can run script code and
// raise; pushGlobal therefore goes through protectedRun.
int getGlobal(lua_State* L, void* data) {
    auto* name = static_cast<std::string_view*>(data);
    lua_pushlstring(L, name->data(), name->size());
    lua_gettable(L, LUA_GLOBALSINDEX);
    return 1;
}

}  // namespace

LuaVm::LuaVm(LuaVmSettings settings) : settings_(settings) {
    if (settings_.openSocketLibrary)
        throw std::runtime_error("this build has no socket library for Lua");
    L_ = luaL_newstate();
    if (!L_)
        throw std::runtime_error("cannot create a Lua state");
    token_ = std::make_shared<VmToken>(VmToken{L_, this, false});
    try {
        if (lua_cpcall(L_, openLibraries, this) != 0)
            throw std::runtime_error("cannot open the Lua libraries: " + popErrorText(L_));
        if (!installProtection(L_))
            throw std::runtime_error("cannot prepare the Lua state");
        classes_ = std::make_unique<ClassRegistry>(L_);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the state has to be closed
        // here.
        token_->disposed = true;
        lua_close(L_);
        throw;
    }
    lua_settop(L_, 0);
}

LuaVm::~LuaVm() {
    dispose();
}

void LuaVm::dispose() {
    if (!L_)
        return;
    token_->disposed = true;
    frameHooks_.release();
    // Finalizers of Lua-owned objects run inside lua_close; the registry they
    // may reach stays until after it.
    lua_close(L_);
    // Makes a second call return at once, such as the destructor's after an explicit dispose.
    L_ = nullptr;
    token_->state = nullptr;
    classes_.reset();
}

// Coroutines share their state's registry, so each of them leads to the same VM. An absent entry
// reads as nil, which lua_touserdata turns into null.
LuaVm* LuaVm::of(lua_State* L) {
    lua_pushlightuserdata(L, &vmKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* vm = static_cast<LuaVm*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return vm;
}

LuaCallResult LuaVm::runString(std::string_view code, std::string_view chunkName) {
    if (!L_)
        return {};
    StackGuard guard(L_);
    pushTracebackHandler(L_);
    const int handler = lua_gettop(L_);
    // A string_view need not end in a zero byte, which luaL_loadbuffer expects of the name.
    const std::string name(chunkName);
    if (luaL_loadbuffer(L_, code.data(), code.size(), name.c_str()) != 0)
        return LuaCallResult::failure(errorText(L_, -1));
    return detail::takeResult(L_, lua_pcall(L_, 0, 1, handler));
}

LuaFunctionRef LuaVm::loadScript(std::string_view name, std::string* error) {
    if (!L_)
        return {};
    StackGuard guard(L_);
    std::string failed;
    try {
        if (detail::loadThroughReader(L_, name) == 0)
            return LuaFunctionRef::fromStack(L_, -1);
        failed = errorText(L_, -1);
    } catch (const std::exception& e) {
        failed = e.what();
    }
    if (error)
        *error = std::move(failed);
    return {};
}

LuaCallResult LuaVm::runScript(std::string_view name) {
    std::string error;
    LuaFunctionRef chunk = loadScript(name, &error);
    // A dead handle has two causes: a disposed VM gives an empty result, a failed load gives the
    // error text.
    if (!chunk.alive())
        return L_ ? LuaCallResult::failure(std::move(error)) : LuaCallResult{};
    return chunk.call();
}

void LuaVm::pushGlobal(std::string_view name) {
    // On failure the error value is swapped for nil, so exactly one value is pushed either way. L_
    // must not be null; both callers check it first.
    if (protectedRun(L_, getGlobal, &name, 0, 1) != 0) {
        lua_pop(L_, 1);
        lua_pushnil(L_);
    }
}

LuaFunctionRef LuaVm::globalFunction(std::string_view name) {
    if (!L_)
        return {};
    StackGuard guard(L_);
    pushGlobal(name);
    return lua_isfunction(L_, -1) ? LuaFunctionRef::fromStack(L_, -1) : LuaFunctionRef();
}

LuaTableRef LuaVm::globalTable(std::string_view name) {
    if (!L_)
        return {};
    StackGuard guard(L_);
    pushGlobal(name);
    return lua_istable(L_, -1) ? LuaTableRef::fromStack(L_, -1) : LuaTableRef();
}

}  // namespace keel::platform
