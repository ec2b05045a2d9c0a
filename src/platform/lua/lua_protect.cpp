#include "platform/lua/lua_protect.h"

#include "platform/lua/lua_entry.h"

namespace keel::platform {
namespace {

char applyKey;
char tracebackKey;
char tracebackFunctionKey;
char lastTracebackKey;

struct Job {
    ProtectedFn fn;
    void* data;
};

int applyJob(lua_State* L) {
    auto* job = static_cast<Job*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    return job->fn(L, job->data);
}

// Message handler: the error text with the stack it was raised on. The
// stack part is also kept aside (takeTraceback), so that a caller can tell the
// message from it without parsing the text.
int traceback(lua_State* L) {
    if (!lua_isstring(L, 1))
        return 1;  // an error object that is no text travels as it is
    lua_pushlightuserdata(L, &tracebackFunctionKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isfunction(L, -1))
        return 1;
    // With an empty message the stack part comes alone: "\nstack traceback:...".
    lua_pushliteral(L, "");
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    const int stack = lua_gettop(L);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, stack);
    lua_concat(L, 2);
    // Kept only once everything that may fail has succeeded; the key exists
    // (install), so the store allocates nothing.
    lua_pushlightuserdata(L, &lastTracebackKey);
    lua_pushvalue(L, stack);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 1;
}

int install(lua_State* L) {
    lua_pushlightuserdata(L, &applyKey);
    lua_pushcfunction(L, applyJob);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &tracebackKey);
    lua_pushcfunction(L, traceback);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &lastTracebackKey);
    lua_pushboolean(L, 0);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // The scripts' own debug.traceback may be replaced later; keep the original.
    lua_pushlightuserdata(L, &tracebackFunctionKey);
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "traceback");
        lua_remove(L, -2);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

int pushString(lua_State* L, void* data) {
    auto* text = static_cast<std::string_view*>(data);
    lua_pushlstring(L, text->data(), text->size());
    return 1;
}

int pushCString(lua_State* L, void* data) {
    lua_pushstring(L, static_cast<const char*>(data));
    return 1;
}

}  // namespace

bool installProtection(lua_State* L) {
    return lua_cpcall(L, install, nullptr) == 0;
}

int protectedRun(lua_State* L, ProtectedFn fn, void* data, int nargs, int nresults, int msgh) {
    if (msgh < 0)
        msgh = lua_gettop(L) + msgh + 1;
    // Each protected run is a level of nesting through the bindings; the
    // depth is restored after it, also when an error unwound entries inside.
    EntryState* entries = detail::entryStateOf(L);
    if (entries && !entries->enter(__builtin_frame_address(0))) {
        lua_pop(L, nargs);
        detail::pushTooDeep(L);
        return LUA_ERRRUN;
    }
    const int depth = entries ? entries->depth - 1 : 0;
    Job job{fn, data};
    lua_pushlightuserdata(L, &applyKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &job);
    lua_insert(L, -(nargs + 2));
    lua_insert(L, -(nargs + 2));
    const int status = lua_pcall(L, nargs + 1, nresults, msgh);
    if (entries)
        entries->depth = depth;
    return status;
}

void pushTracebackHandler(lua_State* L) {
    lua_pushlightuserdata(L, &tracebackKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

std::string takeTraceback(lua_State* L) {
    lua_pushlightuserdata(L, &lastTracebackKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    std::string stack;
    if (lua_type(L, -1) == LUA_TSTRING) {
        stack = errorText(L, -1);
        // Setting a key that exists allocates nothing.
        lua_pushlightuserdata(L, &lastTracebackKey);
        lua_pushboolean(L, 0);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pop(L, 1);
    // A stack part kept for another error (one whose caller never asked) does
    // not end this one.
    const std::string error = errorText(L, -1);
    if (stack.empty() || stack.front() != '\n' || lua_type(L, -1) != LUA_TSTRING ||
        !error.ends_with(stack))
        return {};
    return stack.substr(1);
}

std::string errorText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    if (lua_type(L, index) == LUA_TNUMBER)
        return std::to_string(lua_tonumber(L, index));
    return std::string("(error object is a ") + lua_typename(L, lua_type(L, index)) + " value)";
}

std::string popErrorText(lua_State* L) {
    std::string text = errorText(L, -1);
    lua_pop(L, 1);
    return text;
}

void pushStringProtected(lua_State* L, std::string_view text) {
    if (protectedRun(L, pushString, &text, 0, 1) != 0)
        throw LuaError(popErrorText(L));
}

namespace detail {
void pushErrorValue(lua_State* L, const char* text) noexcept {
    protectedRun(L, pushCString, const_cast<char*>(text), 0, 1);
}

void pushCurrentException(lua_State* L) noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        pushErrorValue(L, e.what());
    } catch (...) {
        pushErrorValue(L, "unknown C++ exception");
    }
}
}  // namespace detail

}  // namespace keel::platform
