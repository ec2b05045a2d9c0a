#include "startup/game_mgr.h"

#include "platform/bundle/asset_bundle.h"
#include "platform/device/device.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/event_system.h"
#include "script_host/lua_start.h"
#include "sdk_bridge/lua_sdk.h"
#include "startup/launch.h"
#include "startup/scene_pictures.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

using platform::BuildContext;
using platform::ComponentRegistry;
using platform::Handle;
using platform::Json;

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
                                        value.get<std::string>(), field);
        });
}

}  // namespace

std::map<std::string, ComponentRegistry::FieldSetter> GameMgr::sceneFields() {
    return {{"login_bg", sprite(&GameMgr::login_bg, "GameMgr.login_bg")},
            {"main_bg", sprite(&GameMgr::main_bg, "GameMgr.main_bg")},
            {"logo", sprite(&GameMgr::logo, "GameMgr.logo")},
            {"m_bg", ComponentRegistry::field<GameMgr>([](GameMgr& game, const Json& value) {
                 game.m_bgPath = value.is_null() ? std::string() : value.get<std::string>();
             })}};
}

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
    world().startTask(*this, host.StartMain(bupdate));
}

}  // namespace keel
