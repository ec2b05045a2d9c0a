/*
 * Passes one installer by reference through a fixed list of subsystem install functions, so their
 * registrations gather in one object. It keeps no state and registers nothing itself; the order of
 * the calls is the order in which the subsystems reach the installer. installScriptClasses runs
 * this same list with an installer made for scripts, so a subsystem left out of the list is left
 * out of that call too.
 */
#include "startup/framework_install.h"

#include "bundles/bundles_install.h"
#include "effects/effects_install.h"
#include "net/net_install.h"
#include "platform/events/lua/engine_events_lua.h"
#include "platform/fx/fx_install.h"
#include "platform/lua/lua_install.h"
#include "platform/lua/engine/lua_modules_install.h"
#include "platform/physics/lua/physics_lua.h"
#include "platform/physics/physics_install.h"
#include "platform/render/lua/render_lua.h"
#include "platform/render/render_install.h"
#include "platform/scene/installer.h"
#include "platform/skeleton/lua/skeleton_lua.h"
#include "platform/skeleton/skeleton_install.h"
#include "platform/tween/lua/tween_install.h"
#include "platform/ui/ui_install.h"
#include "platform/video/video_install.h"
#include "rich_text/rich_text_install.h"
#include "script_host/events/script_events_install.h"
#include "script_host/script_host_install.h"
#include "sdk_bridge/sdk_bridge_install.h"
#include "sound/sound_install.h"
#include "startup/startup_install.h"
#include "ui_adapt/ui_adapt_install.h"

namespace keel {

void installFramework(platform::Installer& installer) {
    platform::installUi(installer);
    platform::installVideo(installer);
    platform::installSkeleton(installer);
    platform::installRender(installer);
    platform::installPhysics(installer);
    platform::installFx(installer);
    // The Lua installs of render, physics and skeleton come after the plain installs of the same
    // subsystems above.
    platform::installLua(installer);
    platform::installLuaModules(installer);
    platform::installTweenLua(installer);
    platform::installRenderLua(installer);
    platform::installPhysicsLua(installer);
    platform::installEventsLua(installer);
    platform::installSkeletonLua(installer);
    installScriptHost(installer);
    installScriptEvents(installer);
    installSdkBridge(installer);
    installNet(installer);
    // Brings in the Launch and GameMgr components and the GameMgr script class.
    installStartup(installer);
    installBundles(installer);
    installUiAdapt(installer);
    installSound(installer);
    installEffects(installer);
    installRichText(installer);
}

}  // namespace keel
