#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/lua/lua_ref.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/object.h"
#include "platform/task/task.h"
#include "platform/ui/image.h"
#include "startup/game_config.h"
#include "startup/update_run_source.h"

namespace keel {

class LuaStart;

// The persistent game manager of the start scene: screen settings, the
// configuration, the new-package check, the SDK bridge, the Lua start, the
// update run and the two restarts.
class GameMgr : public platform::Component {
public:
    static constexpr const char* infoKey = "_NewInfo";
    static constexpr const char* kLuaObjectName = "_LuaObj";
    static constexpr int kVSyncCount = 2;
    static constexpr double kDragThresholdPerDpi = 0.04375;

    static inline platform::Handle<GameMgr> Active;

    std::string typeName() const override { return "GameMgr"; }

    std::string GetIp() const { return m_gconfig.ip; }
    int GetPort() const { return m_gconfig.port; }
    std::string GetVer() const;
    const std::string& luaData() const { return m_LuaData; }
    void setLuaData(std::string text) { m_LuaData = std::move(text); }

    void CheckNewPackage();
    void StartLua(bool bupdate);

    // Begins an update run reporting to cb: (false, progress) in every frame
    // with downloads, then (true) once. While a run is under way no second one
    // starts: cb takes over its reports and the earlier function is released
    // uncalled.
    void CheckUpdate(const std::string& url, int ver, platform::LuaFunctionRef cb);
    // Each is ignored while a restart is under way and without a script host.
    // Asked for while Lua is still starting (inside Main), it runs once the
    // start has ended, as if asked right after Main returned.
    void RestartLua();
    void RestartGame();

    // Makes the downloader of each update run; tests put a scripted one here.
    std::function<std::shared_ptr<UpdateRunSource>()> downloaderFactory = makeUpdateDowload;
    // The running update run's downloader, or null.
    const UpdateRunSource* download() const { return m_download.get(); }
    std::shared_ptr<const UpdateRunSource> currentRun() const { return m_download; }
    bool restarting() const { return m_restarting; }

    const GameConfig& config() const { return m_gconfig; }
    LuaStart* luaHost() const;

    // Pictures for the scripts, set with the scene (or taken from the boot component).
    platform::Handle<platform::Object> login_bg;
    platform::Handle<platform::Object> main_bg;
    platform::Handle<platform::Object> logo;
    // The background image that shows the boot component's picture.
    platform::Handle<platform::Image> m_bg;
    // Set with the scene: the path ("Canvas/Background") of the object that
    // holds m_bg among the roots of the game manager's scene; it is found at
    // creation, when every object of the scene exists.
    std::string m_bgPath;

    // The fields a scene sets: "login_bg", "main_bg", "logo", each the asset
    // name of a sprite in the scene's bundle, and "m_bg", the path of an
    // object with a UI image.
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

    // The drag threshold in pixels for a screen density in dots per inch.
    static int dragThresholdFor(double dpi);

    static std::shared_ptr<UpdateRunSource> makeUpdateDowload();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    enum class Restart { None, Lua, Game };

    platform::Task firstFrame();
    platform::Task runLuaStart(platform::Task start);
    void requestRestart(Restart restart);
    void beginRestart(Restart restart);
    platform::Task _CheckUpdate(std::string url, int ver);
    platform::Task _DestroyLua();
    platform::Task _RestartLua();
    platform::Task _RestartGame();

    GameConfig m_gconfig;
    platform::Handle<LuaStart> m_Lua;
    std::string m_LuaData;
    platform::LuaFunctionRef m_update;
    std::shared_ptr<UpdateRunSource> m_download;
    bool m_luaStarting = false;
    bool m_restarting = false;
    // Asked for while Lua was starting; begun when the start ends.
    Restart m_pendingRestart = Restart::None;
};

}  // namespace keel
