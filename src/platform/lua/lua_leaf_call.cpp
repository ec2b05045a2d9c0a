#include "platform/lua/lua_leaf_call.h"

#include <string>
#include <utility>

#include "platform/lua/lua_protect.h"

namespace keel::platform::detail {

#if KEEL_LUA_luajit

namespace {

char supportKey;

int collectOutcome(lua_State* L) {
    static_cast<LeafOutcome*>(lua_touserdata(L, 1))->~LeafOutcome();
    return 0;
}

// The VM's support table, made before any script runs: the base functions
// the guards use (so that a script replacing a global cannot change them)
// and the outcome slot, a userdata whose address stays put for the foreign
// calls that write it.
enum SupportSlot { kGetMetatable = 1, kType, kSelect, kOutcome };

int makeSupport(lua_State* L, void*) {
    lua_pushlightuserdata(L, &supportKey);
    lua_createtable(L, 4, 0);
    int slot = kGetMetatable;
    for (const char* name : {"getmetatable", "type", "select"}) {
        lua_getglobal(L, name);
        lua_rawseti(L, -2, slot++);
    }
    new (lua_newuserdata(L, sizeof(LeafOutcome))) LeafOutcome();
    lua_newtable(L);
    lua_pushcfunction(L, collectOutcome);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawseti(L, -2, kOutcome);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

// Pushes the stored exception's message; nothing of C++ lives on after it.
void pushStoredError(lua_State* L, LeafOutcome& outcome) noexcept {
    const std::exception_ptr error = std::exchange(outcome.error, nullptr);
    try {
        std::rethrow_exception(error);
    } catch (...) {
        pushCurrentException(L);
    }
}

// Called by a leaf member whose foreign call gave NaN: true when that is
// its result, false when it did not run (the ordinary entry takes the call);
// raises the exception the C++ threw.
int settleLeafCall(lua_State* L) {
    auto* outcome = static_cast<LeafOutcome*>(lua_touserdata(L, lua_upvalueindex(1)));
    const LeafOutcome::State state = std::exchange(outcome->state, LeafOutcome::State::Done);
    if (state != LeafOutcome::State::Threw) {
        lua_pushboolean(L, state == LeafOutcome::State::Done);
        return 1;
    }
    pushStoredError(L, *outcome);
    return lua_error(L);
}

// Pushes the foreign module, loaded as require would load it; false (with
// nothing pushed) in a VM built without it.
bool pushForeignModule(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L, -1, "ffi");
    if (lua_istable(L, -1)) {
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, "_PRELOAD");
    lua_getfield(L, -1, "ffi");
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return false;
    }
    lua_pushliteral(L, "ffi");
    lua_call(L, 1, 1);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "ffi");
    lua_remove(L, -2);
    return true;
}

std::string foreignType(const LeafCall& call) {
    std::string type = "double (*)(void*, const void*, void*";
    for (const char code : call.parameters)
        type += code == 'y' ? ", void*" : code == 'b' ? ", bool" : ", double";
    return type + ")";
}

// The Lua source of the factory that makes the member: its arguments are the
// guards' functions and tables and the call's parts.
std::string factorySource(const LeafCall& call) {
    std::string parameters;
    std::string guards = "type(self) == 'userdata' and getmetatable(self) == class";
    for (std::size_t i = 0; i < call.parameters.size(); ++i) {
        const std::string name = "a" + std::to_string(i + 1);
        parameters += ", " + name;
        switch (call.parameters[i]) {
            case 'y':
                guards +=
                    " and type(" + name + ") == 'userdata' and getmetatable(" + name + ") == bytes";
                break;
            case 'b':
                guards += " and type(" + name + ") == 'boolean'";
                break;
            default:
                guards += " and type(" + name + ") == 'number'";
                break;
        }
    }
    const std::string result = call.result == 'v' ? "" : call.result == 'b' ? "r ~= 0" : "r";
    const std::string count = std::to_string(call.parameters.size() + 1);
    return "local getmetatable, type, select, class, bytes, fast, outcome, block, settle, slow = "
           "...\n"
           "return function(...)\n  local self" +
           parameters + " = ...\n  if select('#', ...) == " + count + " and " + guards +
           " then\n    local r = fast(outcome, block, self" + parameters + ")\n" +
           "    if r == r or settle() then return " + result + " end\n  end\n" +
           "  return slow(...)\nend\n";
}

struct LeafJob {
    const ClassInfo* cls;
    const char* name;
    const LeafCall* call;
    const char* foreignType;
    const char* source;
    const char* chunkName;  // "=Class.member", for tracebacks
};

int installInTable(lua_State* L, void* data) {
    const auto& job = *static_cast<const LeafJob*>(data);
    if (luaL_loadbuffer(L, job.source, std::strlen(job.source), job.chunkName) != 0)
        return lua_error(L);
    const int factory = lua_gettop(L);
    lua_pushlightuserdata(L, &supportKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int support = lua_gettop(L);
    if (!lua_istable(L, support))
        luaL_error(L, "leaf members are not prepared in this state");
    for (const int slot : {kGetMetatable, kType, kSelect}) {
        lua_rawgeti(L, support, slot);
        if (!lua_isfunction(L, -1))
            return 0;  // a state without the base library: the ordinary member stays
    }
    job.cls->pushTable(L);
    pushByteArrayMetatable(L);
    if (!pushForeignModule(L))
        return 0;
    lua_getfield(L, -1, "cast");
    lua_pushstring(L, job.foreignType);
    lua_pushlightuserdata(L, job.call->thunk);
    lua_call(L, 2, 1);
    lua_remove(L, -2);
    lua_rawgeti(L, support, kOutcome);
    void* outcome = lua_touserdata(L, -1);
    auto* block = static_cast<unsigned char*>(
        lua_newuserdata(L, kLeafCallableOffset + job.call->callableSize));
    std::memcpy(block, &job.cls, sizeof job.cls);
    std::memcpy(block + kLeafCallableOffset, job.call->callable, job.call->callableSize);
    lua_pushlightuserdata(L, outcome);
    lua_pushcclosure(L, settleLeafCall, 1);
    job.cls->pushTable(L);
    lua_pushstring(L, job.name);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    lua_remove(L, support);
    lua_call(L, lua_gettop(L) - factory, 1);
    job.cls->pushTable(L);
    lua_pushstring(L, job.name);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    return 0;
}

}  // namespace

void installLeafCall(lua_State* L, const ClassInfo& cls, std::string_view name,
                     const LeafCall& call) {
    const std::string member(name);
    const std::string type = foreignType(call);
    const std::string source = factorySource(call);
    const std::string chunkName = "=" + cls.name + "." + member;
    LeafJob job{&cls, member.c_str(), &call, type.c_str(), source.c_str(), chunkName.c_str()};
    const StackGuard guard(L);
    if (protectedRun(L, installInTable, &job, 0, 0) != 0)
        throw LuaError(popErrorText(L));
}

void prepareLeafCalls(lua_State* L) {
    if (protectedRun(L, makeSupport, nullptr, 0, 0) != 0)
        throw LuaError(popErrorText(L));
}

#else

void installLeafCall(lua_State*, const ClassInfo&, std::string_view, const LeafCall&) {}
void prepareLeafCalls(lua_State*) {}

#endif

}  // namespace keel::platform::detail
