#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/lua/lua_api.h"

namespace keel::platform {

class LuaVm;

// Shared by a VM and every handle made from it, so that all of them read as
// dead once the VM is disposed.
struct VmToken {
    lua_State* state = nullptr;  // the VM's main state
    LuaVm* vm = nullptr;
    bool disposed = false;
};

// What a call into Lua gave back: skipped (dead or missing handle), failed
// (the error), or ok with its first result when that is a number or a string.
struct LuaCallResult {
    enum class Status { Skipped, Ok, Failed };

    Status status = Status::Skipped;
    // A failure: the error's message followed by the stack it was raised on
    // ("main.lua:19: boom\nstack traceback:\n..."), the text for a log line.
    std::string error;
    // The message alone, as the error value gave it.
    std::string message;
    // The stack part ("stack traceback:\n..."), empty when none was taken.
    std::string traceback;
    std::optional<double> number;
    std::optional<std::string> text;

    // A failure with that message and traceback (may be empty).
    static LuaCallResult failure(std::string message, std::string traceback = {});

    bool ok() const { return status == Status::Ok; }
    bool failed() const { return status == Status::Failed; }
    bool skipped() const { return status == Status::Skipped; }
};

// A registry reference to a Lua value, tied to its VM. Copies share the
// reference; the last one to go releases it. Dead once released or once its
// VM is disposed.
class LuaRef {
public:
    bool alive() const;
    void release() { cell_.reset(); }
    // Alive and made in the VM that L belongs to.
    bool belongsTo(lua_State* L) const;
    // Pushes the value, or nil when dead or of another VM. Never raises.
    void push(lua_State* L) const;
    // Same value (both dead counts as same).
    bool sameAs(const LuaRef& other) const;
    // The main state of its VM while alive, else null.
    lua_State* state() const;

protected:
    LuaRef() = default;
    LuaRef(std::shared_ptr<VmToken> token, int ref);
    // A new reference to the value at index; throws LuaError when out of memory.
    static LuaRef fromStack(lua_State* L, int index);

    int ref() const;

private:
    struct Cell;
    std::shared_ptr<Cell> cell_;
};

// A Lua function handed to the framework. call() takes any values the binding
// layer can push (booleans, numbers, strings, byte arrays, engine and bound
// objects, tables and functions) and is skipped when the handle is dead.
class LuaFunctionRef : public LuaRef {
public:
    LuaFunctionRef() = default;
    // The function at index; throws LuaError when out of memory.
    static LuaFunctionRef fromStack(lua_State* L, int index);

    // Defined in lua_value.h.
    template <class... A>
    LuaCallResult call(const A&... args) const;
    // For handlers of engine events: an error is logged and the caller goes on.
    // Returns false when the call failed.
    template <class... A>
    bool callOrLog(const A&... args) const;
    // For calls made inside a script's call into C++: an error reaches that
    // script as a LuaError with the error's message; its traceback goes to
    // the log, since the Lua error gets the stack of the script's call.
    template <class... A>
    LuaCallResult callOrThrow(const A&... args) const;

private:
    explicit LuaFunctionRef(LuaRef ref) : LuaRef(std::move(ref)) {}
};

// A Lua table handed to the framework.
class LuaTableRef : public LuaRef {
public:
    LuaTableRef() = default;
    // The table at index; throws LuaError when out of memory.
    static LuaTableRef fromStack(lua_State* L, int index);

private:
    explicit LuaTableRef(LuaRef ref) : LuaRef(std::move(ref)) {}
};

namespace detail {
using PushArgsFn = void (*)(lua_State* L, void* args);  // may raise
// Pushes the function to call and the arguments that come before the
// caller's (at most kMaxCalleeValues values in all); returns the count of
// those arguments. May raise.
using PushCalleeFn = int (*)(lua_State* L, const void* callee);
inline constexpr int kMaxCalleeValues = 4;
// Calls the function that pushCallee pushes with its leading arguments and
// then nargs values pushed by pushArgs, inside a protected call.
LuaCallResult callPushed(lua_State* L, PushCalleeFn pushCallee, const void* callee,
                         PushArgsFn pushArgs, void* args, int nargs);
// Calls the function referenced by ref with nargs values pushed by pushArgs.
LuaCallResult callReferenced(lua_State* L, int ref, PushArgsFn pushArgs, void* args, int nargs);
// The result of a finished lua_pcall with one result: its status, and the
// error text or the result value on the stack top.
LuaCallResult takeResult(lua_State* L, int status);
void logCallError(const LuaCallResult& result);
// Logs a failure's traceback (with its message) and throws LuaError with the
// message; does nothing for other results.
void throwCallError(const LuaCallResult& result);
}  // namespace detail

}  // namespace keel::platform
