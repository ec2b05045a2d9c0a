#include "script_host/lua_start.h"

#include <chrono>

#include "platform/log/log.h"
#include "platform/lua/engine_base.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/lua/engine_ui.h"
#include "script_host/lua_const.h"
#include "script_host/lua_debug_log.h"
#include "script_host/script_classes.h"

namespace keel {

void LuaLoop::Update() {
    const auto& clock = world().clock();
    driver_.update(clock.deltaTime, clock.unscaledDeltaTime);
}

LuaStart::~LuaStart() {
    if (luaState)
        luaState->dispose();
}

void LuaStart::setDebugLog(bool enabled) {
    LuaDebugLog::setEnabled(enabled);
}

platform::Task LuaStart::StartMain(bool bupdate) {
    platform::Handle<LuaStart> self(this);
    loader = std::make_unique<LuaFileLoader>();
    co_await loader->loadBundle();
    if (!self)
        co_return;
    LuaDebugLog::write(std::string("StartMain : ") + (bupdate ? "True" : "False"));
    startFailed_ = true;  // until Main has returned
    if (!Init())
        co_return;
    platform::LuaCallResult ran = luaState->runScript("main.lua");
    if (ran.failed()) {
        platform::logError(ran.error);
        co_return;
    }
    onluadestroy = luaState->globalFunction("OnLuaDestroy");
    if (!onluadestroy.alive())
        LuaDebugLog::write("OnLuaDestroy is not defined");
    platform::LuaFunctionRef main = luaState->globalFunction("Main");
    if (!main.alive()) {
        platform::logError("main.lua defines no function Main");
        co_return;
    }
    startFailed_ = !main.callOrLog(bupdate);
    main.release();
}

bool LuaStart::Init() {
    luaState = std::make_unique<platform::LuaVm>(LuaConst::vmSettings());
    luaState->setScriptReader(loader->reader());
    lua_settop(luaState->state(), 0);
    const auto began = std::chrono::steady_clock::now();
    platform::registerEngineBaseClasses(luaState->classes());
    platform::registerUiBaseClasses(luaState->classes());
    ScriptClasses::shared().registerAll(*luaState);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    LuaDebugLog::write("Register lua type cost time: " + std::to_string(took.count()));
    platform::LuaCallResult prelude = platform::startPrelude(*luaState);
    if (prelude.failed()) {
        platform::logError("the binding layer's prelude did not start: " + prelude.error);
        return false;
    }
    loop_ = &sceneObject().addComponent<LuaLoop>(*luaState);
    return true;
}

// Teardown always completes: an error in OnLuaDestroy is logged and the
// driver and the VM still go.
void LuaStart::Destroy() {
    if (!luaState)
        return;
    std::unique_ptr<platform::LuaVm> vm = std::move(luaState);
    if (onluadestroy.alive())
        onluadestroy.callOrLog();
    close(std::move(vm));
}

void LuaStart::close(std::unique_ptr<platform::LuaVm> vm) {
    onluadestroy.release();
    if (LuaLoop* loop = loop_.get()) {
        loop->stop();
        world().destroy(*loop);
    }
    loop_.reset();
    if (vm)
        vm->dispose();
}

// A host destroyed without Destroy() (the game quits, a script destroys its
// object) closes the VM here, inside the destroy pass: OnLuaDestroy is not
// called, but finalizers run on a whole world.
void LuaStart::OnDestroy() {
    LuaDebugLog::write("OnLuaDestroy");
    close(std::move(luaState));
}

}  // namespace keel
