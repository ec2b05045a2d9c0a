#pragma once

#include <string_view>

#include "platform/lua/bound_table.h"
#include "platform/lua/lua_ref.h"
#include "platform/lua/lua_vm.h"

namespace keel::platform {

// The prelude's script name, as its reader is asked for it. The script ships
// as src/platform/lua/prelude/keel_prelude.lua.
inline constexpr std::string_view kPreludeScript = "keel_prelude.lua";

// Runs the prelude, read through the VM's reader: defines the global table
// Keel (routines that wait frames or seconds, per-frame functions) and hands
// its frame hooks to the VM for LuaFrameDriver. Fails when the reader has no
// prelude or it raises.
LuaCallResult startPrelude(LuaVm& vm);

// Drives the prelude's routines and per-frame functions; the script host's
// component calls it every frame. Inert when the prelude has not run, and dead
// with its VM. Errors of the scripts' functions are logged by the prelude, and
// the frame goes on.
class LuaFrameDriver {
public:
    explicit LuaFrameDriver(LuaVm& vm);

    bool running() const { return hooks_.bound(); }

    // Per-frame functions, then due routines (seconds count deltaTime,
    // real seconds unscaledDeltaTime).
    void update(double deltaTime, double unscaledDeltaTime);
    void lateUpdate();
    void fixedUpdate();
    // Drops every routine and per-frame function; the driver is inert afterwards.
    void stop();

private:
    enum Hook : std::size_t { kUpdate, kLateUpdate, kFixedUpdate, kStop };

    BoundTable hooks_;
};

}  // namespace keel::platform
