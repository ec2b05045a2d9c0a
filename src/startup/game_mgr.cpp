#include "startup/game_mgr.h"

#include "platform/device/device.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/event_system.h"
#include "script_host/lua_start.h"
#include "sdk_bridge/lua_sdk.h"
#include "startup/launch.h"
#include "storage/res_mgr.h"

namespace keel {

int GameMgr::dragThresholdFor(double dpi) {
    return static_cast<int>(dpi * kDragThresholdPerDpi);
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
    world().startTask(*this, host.StartMain(bupdate));
}

}  // namespace keel
