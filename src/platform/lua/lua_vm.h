#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/lua/lua_api.h"
#include "platform/lua/lua_class_registry.h"
#include "platform/lua/lua_ref.h"
#include "platform/lua/script_reader.h"

namespace keel::platform {

// The VM's library switches and chunk naming.
struct LuaVmSettings {
    // A socket library for the scripts. None is built in, so asking for one
    // fails the VM's creation; without it require "socket" finds nothing.
    bool openSocketLibrary = false;
    // Remote debugging: a debugger opens a script's file by its chunk name, so
    // chunks are named after where the reader found each script
    // (ScriptSource::chunkName). Off, every chunk is named after the name it
    // was requested by.
    bool openDebugger = false;
};

// Owns one Lua state: the standard libraries, LPeg, and "cjson" and
// "cjson.safe" in package.loaded. print writes one info line to the engine log
// (its arguments tab-joined); require, dofile and loadfile read scripts through
// the VM's script reader only. Every call from C++ into Lua is protected:
// errors come back as text with a traceback, never as a longjmp.
class LuaVm {
public:
    // Throws std::runtime_error when no state can be made, or when the
    // settings ask for a library that is not built in.
    LuaVm() : LuaVm(LuaVmSettings{}) {}
    explicit LuaVm(LuaVmSettings settings);
    ~LuaVm();
    LuaVm(const LuaVm&) = delete;
    LuaVm& operator=(const LuaVm&) = delete;

    // Closes the state; every handle made from this VM reads dead from now on.
    // Idempotent. Not to be called from inside a call into this VM.
    void dispose();
    bool disposed() const { return L_ == nullptr; }

    lua_State* state() const { return L_; }
    const LuaVmSettings& settings() const { return settings_; }
    const std::shared_ptr<VmToken>& token() const { return token_; }
    ClassRegistry& classes() { return *classes_; }
    // The VM that owns L (any of its coroutines), or null.
    static LuaVm* of(lua_State* L);

    void setScriptReader(ScriptReader reader) { reader_ = std::move(reader); }
    const ScriptReader& scriptReader() const { return reader_; }

    // Runs a chunk of code; its first result comes back when a number or text.
    LuaCallResult runString(std::string_view code, std::string_view chunkName = "=(string)");
    // Reads the script through the reader (the name as given, e.g. "main.lua")
    // and runs it.
    LuaCallResult runScript(std::string_view name);
    // Reads and compiles a script without running it. On failure: an empty
    // handle, and the error text in *error.
    LuaFunctionRef loadScript(std::string_view name, std::string* error = nullptr);

    // The global of that name when it is a function (table), else an empty handle.
    LuaFunctionRef globalFunction(std::string_view name);
    LuaTableRef globalTable(std::string_view name);

    // Set by startPrelude: the prelude's hooks that the frame driver calls.
    void setFrameHooks(LuaTableRef hooks) { frameHooks_ = std::move(hooks); }
    const LuaTableRef& frameHooks() const { return frameHooks_; }

private:
    // Pushes the global (nil when reading it fails). Never raises.
    void pushGlobal(std::string_view name);

    LuaVmSettings settings_;
    lua_State* L_ = nullptr;
    std::shared_ptr<VmToken> token_;
    std::unique_ptr<ClassRegistry> classes_;
    ScriptReader reader_;
    LuaTableRef frameHooks_;
};

}  // namespace keel::platform
