#include "startup/game_mgr.h"

#include <utility>

#include "platform/bundle/asset_bundle.h"
#include "platform/device/device.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/lua/lua_value.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/event_system.h"
#include "script_host/lua_start.h"
#include "sdk_bridge/lua_sdk.h"
#include "startup/launch.h"
#include "startup/scene_pictures.h"
#include "startup/update_dowload_run.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

using platform::BuildContext;
using platform::ComponentRegistry;
using platform::Handle;
using platform::Json;
using platform::LuaFunctionRef;

// Runs fn when a stepped task's frame goes, whether the task ended, failed or
// was stopped with its owner; fn is skipped once the owner has gone.
template <class Owner, class Fn>
class OnTaskExit {
public:
    OnTaskExit(Owner& owner, Fn fn) : owner_(&owner), fn_(std::move(fn)) {}
    OnTaskExit(const OnTaskExit&) = delete;
    OnTaskExit& operator=(const OnTaskExit&) = delete;
    ~OnTaskExit() {
        if (Owner* owner = owner_.get())
            fn_(*owner);
    }

private:
    Handle<Owner> owner_;
    Fn fn_;
};

// null: no picture; otherwise a sprite of the scene's bundle by asset name.
ComponentRegistry::FieldSetter sprite(Handle<platform::Object> GameMgr::*picture,
                                      std::string field) {
    return ComponentRegistry::fieldInContext<GameMgr>(
        [picture, field](GameMgr& game, const Json& value, const BuildContext& context) {
            if (value.is_null()) {
                game.*picture = {};
                return;
            }
            game.*picture = spriteNamed(context.bundle.as<platform::AssetBundle>().get(),
                                        platform::textField(value), field);
        });
}

}  // namespace

std::map<std::string, ComponentRegistry::FieldSetter> GameMgr::sceneFields() {
    return {{"login_bg", sprite(&GameMgr::login_bg, "GameMgr.login_bg")},
            {"main_bg", sprite(&GameMgr::main_bg, "GameMgr.main_bg")},
            {"logo", sprite(&GameMgr::logo, "GameMgr.logo")},
            {"m_bg", ComponentRegistry::field<GameMgr>([](GameMgr& game, const Json& value) {
                 game.m_bgPath = value.is_null() ? std::string() : platform::textField(value);
             })}};
}

int GameMgr::dragThresholdFor(double dpi) {
    return static_cast<int>(dpi * kDragThresholdPerDpi);
}

std::shared_ptr<UpdateRunSource> GameMgr::makeUpdateDowload() {
    return std::make_shared<UpdateDowloadRun>();
}

std::string GameMgr::GetVer() const {
    return platform::Device::current().appVersion;
}

LuaStart* GameMgr::luaHost() const {
    return m_Lua.get();
}

void GameMgr::Awake() {
    if (GameMgr* other = Active.get(); other && other != this && !other->isDestroying()) {
        world().destroy(sceneObject());
        return;
    }
    Active = this;
    // Before the object leaves its scene.
    if (!m_bgPath.empty())
        m_bg = imageAt(sceneObject(), m_bgPath, "GameMgr.m_bg");
    world().keepAcrossSceneLoads(sceneObject());
    platform::Device& device = platform::Device::current();
    device.vSyncCount = kVSyncCount;
    device.sleepTimeout = platform::Device::kNeverSleep;
    if (platform::EventSystem* events = platform::EventSystem::current()) {
        events->pixelDragThreshold = dragThresholdFor(static_cast<double>(device.dpi));
    }
    LuaStart::setDebugLog(false);
    if (Launch* launch = Launch::alive()) {
        if (m_bg)
            m_bg->sprite = launch->bg;
        logo = launch->logo;
        main_bg = launch->special;
    }
}

void GameMgr::Start() {
    if (Active.get() != this)
        return;
    world().startTask(*this, firstFrame());
}

platform::Task GameMgr::firstFrame() {
    co_await platform::NextFrame{};
    m_gconfig = GameConfig::load();
    if (!Launch::alive())
        CheckNewPackage();
    LuaSdk::Create();
    co_await ResMgr::Init();
    StartLua(true);
}

void GameMgr::CheckNewPackage() {
    platform::Preferences& prefs = platform::Preferences::shared();
    if (prefs.getInt(infoKey, 0) == m_gconfig.build)
        return;
    ResMgr::DoNewPackage();
    prefs.setInt(infoKey, m_gconfig.build);
    prefs.save();
}

void GameMgr::StartLua(bool bupdate) {
    platform::SceneObject& object = world().createObject(kLuaObjectName);
    LuaStart& host = object.addComponent<LuaStart>();
    m_Lua = &host;
    world().keepAcrossSceneLoads(object);
    world().startTask(*this, runLuaStart(host.StartMain(bupdate)));
}

platform::Task GameMgr::runLuaStart(platform::Task start) {
    m_luaStarting = true;
    // A start that fails or stops with its owner drops a restart it asked for.
    OnTaskExit started(*this, [](GameMgr& game) {
        game.m_luaStarting = false;
        if (game.m_pendingRestart != Restart::None) {
            game.m_pendingRestart = Restart::None;
            game.m_restarting = false;
        }
    });
    co_await std::move(start);
    m_luaStarting = false;
    beginRestart(std::exchange(m_pendingRestart, Restart::None));
}

void GameMgr::Update() {
    if (!m_download)
        return;
    // The progress function may start or end runs; the step's downloader stays alive.
    std::shared_ptr<UpdateRunSource> download = m_download;
    if (!download->Update() || !m_update.alive())
        return;
    const LuaFunctionRef progress = m_update;
    progress.callOrLog(false, download->progress());
}

void GameMgr::CheckUpdate(const std::string& url, int ver, LuaFunctionRef cb) {
    if (m_download) {
        m_update = std::move(cb);
        return;
    }
    m_download = downloaderFactory ? downloaderFactory() : nullptr;
    if (!m_download)
        return;
    m_update = std::move(cb);
    world().startTask(*this, _CheckUpdate(url, ver));
}

platform::Task GameMgr::_CheckUpdate(std::string url, int ver) {
    std::shared_ptr<UpdateRunSource> download = m_download;
    // A run whose task fails or stops holds no run any more.
    OnTaskExit ended(*this, [download](GameMgr& game) {
        if (game.m_download == download) {
            game.m_download.reset();
            game.m_update.release();
        }
    });
    co_await download->StartDowload(std::move(url), ver);
    // The run has ended before its function hears it, so that the function
    // may begin the next run. A failed run is not reported as done: its
    // function is released uncalled.
    const LuaFunctionRef done = std::move(m_update);
    m_update.release();
    m_download.reset();
    if (download->runError().empty())
        done.callOrLog(true);
}

void GameMgr::RestartLua() {
    requestRestart(Restart::Lua);
}

void GameMgr::RestartGame() {
    requestRestart(Restart::Game);
}

void GameMgr::requestRestart(Restart restart) {
    if (m_restarting || !m_Lua)
        return;
    m_restarting = true;
    // Inside the start (main.lua or Main) the restart waits for its end, so
    // that a teardown never overlaps a start.
    if (m_luaStarting)
        m_pendingRestart = restart;
    else
        beginRestart(restart);
}

void GameMgr::beginRestart(Restart restart) {
    if (restart == Restart::Lua)
        world().startTask(*this, _RestartLua());
    else if (restart == Restart::Game)
        world().startTask(*this, _RestartGame());
}

// The host's object goes inactive now, inside the script's call; the VM is
// disposed only a frame later, outside any call into it.
platform::Task GameMgr::_DestroyLua() {
    if (LuaStart* host = m_Lua.get())
        host->sceneObject().setActive(false);
    co_await platform::NextFrame{};
    if (LuaStart* host = m_Lua.get()) {
        host->Destroy();
        world().destroy(host->sceneObject());
    }
    m_Lua.reset();
}

platform::Task GameMgr::_RestartLua() {
    co_await _DestroyLua();
    co_await platform::NextFrame{};
    m_restarting = false;
    StartLua(false);
}

platform::Task GameMgr::_RestartGame() {
    co_await _DestroyLua();
    world().destroy(sceneObject());
    if (Active.get() == this)
        Active.reset();
    if (Launch* launch = Launch::alive()) {
        world().destroy(launch->sceneObject());
        Launch::Active.reset();
    }
    platform::SceneManager::shared().loadScene(world(), 0, platform::SceneLoadMode::Single);
}

}  // namespace keel
