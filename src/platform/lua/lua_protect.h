#pragma once

// Error discipline between C++ and Lua.
//
// Lua raises errors with longjmp (or a foreign unwind), which must never skip
// a C++ destructor. So:
//  - every lua_CFunction is a luaEntry: its C++ body runs inside try/catch, and
//    the Lua error is raised only after the body has returned and every C++
//    object of it is gone;
//  - inside a body, Lua calls that may raise (anything that allocates, runs a
//    metamethod or calls Lua) go through protectedRun, whose job runs inside
//    lua_pcall in a frame that holds no C++ object with a destructor;
//  - C++ reports failures to Lua by throwing (LuaError or any std::exception).

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/lua/lua_api.h"

namespace keel::platform {

// A failure that reaches the calling script as a Lua error with this text.
class LuaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The work of a protected run: a plain function (no C++ objects with
// destructors in its frame) that may raise Lua errors. Returns the number of
// values it leaves as results. Never noexcept: a Lua error may unwind through
// it, and unwinding through a noexcept frame terminates.
using ProtectedFn = int (*)(lua_State* L, void* data);

// Runs fn(L, data) inside lua_pcall. The nargs values on top of the stack are
// the job's stack (index 1 up). msgh: stack index of a message handler, or 0.
// Returns the Lua status: 0 with nresults results on the stack, or an error
// status with the error value on the stack. Never raises.
int protectedRun(lua_State* L, ProtectedFn fn, void* data, int nargs, int nresults, int msgh = 0);

// Installs what protectedRun needs into a new state. Returns false when the
// state is out of memory.
bool installProtection(lua_State* L);

// Pushes the VM's traceback message handler (for lua_pcall's msgh). It
// turns a text error into the text followed by "\nstack traceback:\n...";
// other error values pass unchanged.
void pushTracebackHandler(lua_State* L);
// The stack part ("stack traceback:\n...") that the handler appended to the
// error text now on top of the stack, or empty when it appended none. Call it
// right after the lua_pcall that used the handler; it forgets the stack part.
// Never raises.
std::string takeTraceback(lua_State* L);

// Text of the error value at index (a string, or a note of its type).
std::string errorText(lua_State* L, int index);
// errorText of the top value, then pops it.
std::string popErrorText(lua_State* L);

// Pushes a string; a failure (out of memory) throws LuaError.
void pushStringProtected(lua_State* L, std::string_view text);

// Restores the stack top when it goes.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(L_, top_); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* L_;
    int top_;
};

namespace detail {
inline constexpr int kRaiseError = -1;

// Leaves exactly one value on the stack: the text, or the memory error that
// pushing it raised.
void pushErrorValue(lua_State* L, const char* text) noexcept;
// pushErrorValue of the exception being handled (its message, or a note for
// one that is no std::exception). Call it inside a catch block only.
void pushCurrentException(lua_State* L) noexcept;

template <class Body>
int runGuarded(lua_State* L, Body&& body) noexcept {
    try {
        return body(L);
    } catch (...) {
        // One handler here, the rest out of line: every entry has this code.
        pushCurrentException(L);
    }
    return kRaiseError;
}
}  // namespace detail

// The lua_CFunction that runs Body. A C++ exception thrown by Body becomes a
// Lua error with the exception's message.
template <int (*Body)(lua_State*)>
int luaEntry(lua_State* L) {
    const int results = detail::runGuarded(L, Body);
    if (results == detail::kRaiseError)
        return lua_error(L);
    return results;
}

}  // namespace keel::platform
