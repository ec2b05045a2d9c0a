#pragma once

#include <map>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/object.h"
#include "platform/task/task.h"
#include "platform/ui/image.h"
#include "startup/game_config.h"

namespace keel {

class LuaStart;

// The persistent game manager of the start scene: screen settings, the
// configuration, the new-package check, the SDK bridge, and the Lua start.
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

protected:
    void Awake() override;
    void Start() override;

private:
    platform::Task firstFrame();

    GameConfig m_gconfig;
    platform::Handle<LuaStart> m_Lua;
    std::string m_LuaData;
};

}  // namespace keel
