#pragma once

#include <memory>
#include <string>

#include "platform/lua/frame_driver.h"
#include "platform/lua/lua_ref.h"
#include "platform/lua/lua_vm.h"
#include "platform/scene/component.h"
#include "platform/task/task.h"
#include "script_host/lua_file_loader.h"

namespace keel {

// The per-frame Lua driver on the host's scene object: the scripts' per-frame,
// late and fixed-step functions and their waiting routines.
class LuaLoop : public platform::Component {
public:
    explicit LuaLoop(platform::LuaVm& vm) : driver_(vm) {}
    std::string typeName() const override { return "LuaLoop"; }
    void stop() { driver_.stop(); }

protected:
    void Update() override;
    void LateUpdate() override { driver_.lateUpdate(); }
    void FixedUpdate() override { driver_.fixedUpdate(); }

private:
    platform::LuaFrameDriver driver_;
};

// Owns one Lua VM: waits for the script bundle, creates and prepares the VM,
// runs "main.lua" and calls its Main; tears the VM down again. The VM closes
// at the latest when the host is destroyed, while the world, the loader and
// the engine objects that its finalizers may still reach are all there.
class LuaStart : public platform::Component {
public:
    ~LuaStart() override;
    std::string typeName() const override { return "LuaStart"; }

    // The start; bupdate reaches Main.
    platform::Task StartMain(bool bupdate);
    void Destroy();

    platform::LuaVm* vm() const { return luaState.get(); }
    // main.lua could not run, defined no Main, or Main raised (the VM stays).
    bool startFailed() const { return startFailed_; }
    LuaLoop* loop() const { return loop_.get(); }

    static void setDebugLog(bool enabled);

protected:
    void OnDestroy() override;

private:
    bool Init();
    // Stops the driver and closes the VM (its finalizers run in the close).
    void close(std::unique_ptr<platform::LuaVm> vm);

    // Declared before the VM, so that even a VM closed by its destructor
    // finds its script reader's loader.
    std::unique_ptr<LuaFileLoader> loader;
    std::unique_ptr<platform::LuaVm> luaState;
    platform::Handle<LuaLoop> loop_;
    platform::LuaFunctionRef onluadestroy;
    bool startFailed_ = false;
};

}  // namespace keel
