/*
 * Keeps Lua values reachable from C++ through registry slots and runs calls on them with errors
 * returned as data. Taking a slot, freeing it and calling a function go through protectedRun, so a
 * Lua error comes back as a status instead of unwinding C++ frames. A call pushes the traceback
 * handler, runs a job that pushes callee and arguments, then copies the outcome into a
 * LuaCallResult before the stack is restored. Handles share a VmToken with their VM, and its
 * disposed flag is checked before the state is touched.
 */
#include "platform/lua/lua_ref.h"

#include "platform/log/log.h"
#include "platform/lua/lua_protect.h"
#include "platform/lua/lua_vm.h"

namespace keel::platform {

struct LuaRef::Cell {
    std::shared_ptr<VmToken> token;
    int ref = LUA_NOREF;

    Cell(std::shared_ptr<VmToken> t, int r) : token(std::move(t)), ref(r) {}
    ~Cell() {
        // After disposal the state must not be used. Negative refs (LUA_NOREF, LUA_REFNIL) own no
        // registry slot.
        if (token->disposed || ref < 0)
            return;
        // The free list's first unref may grow the registry: protect it.
        lua_State* L = token->state;
        // A destructor cannot report the error, so it is dropped and the stack left level.
        if (protectedRun(L, releaseRef, &ref, 0, 0) != 0)
            lua_pop(L, 1);
    }

    static int releaseRef(lua_State* L, void* data) {
        luaL_unref(L, LUA_REGISTRYINDEX, *static_cast<int*>(data));
        return 0;
    }
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
};

LuaCallResult LuaCallResult::failure(std::string message, std::string traceback) {
    LuaCallResult result;
    result.status = Status::Failed;
    result.error = traceback.empty() ? message : message + "\n" + traceback;
    result.message = std::move(message);
    result.traceback = std::move(traceback);
    return result;
}

LuaRef::LuaRef(std::shared_ptr<VmToken> token, int ref)
    : cell_(std::make_shared<Cell>(std::move(token), ref)) {}

bool LuaRef::alive() const {
    return cell_ && !cell_->token->disposed;
}

bool LuaRef::belongsTo(lua_State* L) const {
    const LuaVm* vm = LuaVm::of(L);
    return alive() && vm && vm->token().get() == cell_->token.get();
}

void LuaRef::push(lua_State* L) const {
    if (belongsTo(L))
        lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
    else
        lua_pushnil(L);
}

bool LuaRef::sameAs(const LuaRef& other) const {
    // With at least one side dead, they match only when both are.
    if (!alive() || !other.alive())
        return alive() == other.alive();
    if (cell_ == other.cell_)
        return true;
    if (cell_->token != other.cell_->token)
        return false;
    lua_State* L = state();
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.cell_->ref);
    // Raw comparison runs no __eq metamethod, so it cannot raise outside a protected run.
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

lua_State* LuaRef::state() const {
    return alive() ? cell_->token->state : nullptr;
}

int LuaRef::ref() const {
    return cell_ ? cell_->ref : LUA_NOREF;
}

namespace {
int takeRef(lua_State* L, void* data) {
    *static_cast<int*>(data) = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}
}  // namespace

LuaRef LuaRef::fromStack(lua_State* L, int index) {
    LuaVm* vm = LuaVm::of(L);
    if (!vm)
        throw LuaError("not a state of a Keel VM");
    LuaRef made(vm->token(), LUA_NOREF);  // allocated first: taking the ref is the last step
    lua_pushvalue(L, index);
    // luaL_ref pops the copy, not the caller's value. On failure the cell still holds LUA_NOREF,
    // so its destructor frees nothing.
    if (protectedRun(L, takeRef, &made.cell_->ref, 1, 0) != 0)
        throw LuaError(popErrorText(L));
    return made;
}

LuaFunctionRef LuaFunctionRef::fromStack(lua_State* L, int index) {
    return LuaFunctionRef(LuaRef::fromStack(L, index));
}

LuaTableRef LuaTableRef::fromStack(lua_State* L, int index) {
    return LuaTableRef(LuaRef::fromStack(L, index));
}

namespace detail {
namespace {

struct CallJob {
    PushCalleeFn pushCallee;
    const void* callee;
    PushArgsFn pushArgs;
    void* args;
    int nargs;
};

int runCall(lua_State* L, void* data) {
    auto* job = static_cast<CallJob*>(data);
    // Three arguments reserve 3 + 4 slots. Running out raises inside the protected job and so
    // becomes a Failed result.
    luaL_checkstack(L, job->nargs + kMaxCalleeValues, "too many arguments");
    const int leading = job->pushCallee(L, job->callee);
    job->pushArgs(L, job->args);
    // With one leading argument and two from the caller, this passes three.
    lua_call(L, leading + job->nargs, 1);
    return 1;
}

int pushReferenced(lua_State* L, const void* ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, *static_cast<const int*>(ref));
    return 0;
}

}  // namespace

LuaCallResult takeResult(lua_State* L, int status) {
    if (status != 0) {
        // Must run while the error value is still on top, since it matches the kept stack part
        // against that text.
        std::string traceback = takeTraceback(L);
        std::string error = errorText(L, -1);
        // The extra 1 is the newline between the parts: "boom" with a 20-byte traceback is 25
        // bytes, and 25 - 20 - 1 = 4.
        const std::size_t messageLength =
            traceback.empty() ? error.size() : error.size() - traceback.size() - 1;
        error.resize(messageLength);
        return LuaCallResult::failure(std::move(error), std::move(traceback));
    }
    LuaCallResult result;
    result.status = LuaCallResult::Status::Ok;
    // The exact type is tested, so the string "12" stays text. Other types give Ok with number and
    // text both empty.
    if (lua_type(L, -1) == LUA_TNUMBER) {
        result.number = lua_tonumber(L, -1);
    } else if (lua_type(L, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        result.text.emplace(text, length);
    }
    return result;
}

LuaCallResult callPushed(lua_State* L, PushCalleeFn pushCallee, const void* callee,
                         PushArgsFn pushArgs, void* args, int nargs) {
    StackGuard guard(L);
    pushTracebackHandler(L);
    CallJob job{pushCallee, callee, pushArgs, args, nargs};
    // The handler is on top here, so lua_gettop is its index. The job starts with no arguments
    // because it pushes them itself, which keeps errors from pushing protected too.
    return takeResult(L, protectedRun(L, runCall, &job, 0, 1, lua_gettop(L)));
}

LuaCallResult callReferenced(lua_State* L, int ref, PushArgsFn pushArgs, void* args, int nargs) {
    // The address of the parameter is enough, as the call ends before this returns.
    return callPushed(L, pushReferenced, &ref, pushArgs, args, nargs);
}

void logCallError(const LuaCallResult& result) {
    if (result.failed())
        logError(result.error);
}

void throwCallError(const LuaCallResult& result) {
    if (!result.failed())
        return;
    if (!result.traceback.empty())
        logError(result.error);
    throw LuaError(result.message);
}

}  // namespace detail
}  // namespace keel::platform
