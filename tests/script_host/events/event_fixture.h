#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "effects/effects_install.h"
#include "platform/events/lua/engine_events_lua.h"
#include "platform/log/log.h"
#include "platform/lua/engine/lua_modules_install.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/lua_install.h"
#include "platform/lua/lua_vm.h"
#include "platform/physics/lua/physics_lua.h"
#include "platform/render/lua/render_lua.h"
#include "platform/scene/installer.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/skeleton/lua/skeleton_lua.h"
#include "platform/tween/lua/tween_install.h"
#include "platform/ui/lua/engine_ui.h"
#include "script_host/events/script_events_install.h"
#include "script_host/script_classes.h"
#include "support/lua_script_helpers.h"

namespace keel::test {

// A VM prepared the way the script host prepares one, with the classes that
// the event components and the module tables they feed reach: the platform's
// modules, the script host's event classes and the effects' skeleton helper,
// in their global order.
class ScriptVm : public LuaScriptHelpers {
public:
    ScriptVm() {
        ScriptClasses classes;
        platform::Installer installer = platform::Installer::forScripts(classes);
        for (auto install : {&platform::installLua, &platform::installTweenLua,
                             &platform::installLuaModules, &platform::installRenderLua,
                             &platform::installPhysicsLua, &platform::installEventsLua,
                             &platform::installSkeletonLua, &installScriptEvents, &installEffects})
            install(installer);
        platform::registerEngineBaseClasses(vm.classes());
        platform::registerUiBaseClasses(vm.classes());
        classes.registerAll(vm);
    }

    platform::LuaVm vm;

protected:
    platform::LuaVm& scriptVm() override { return vm; }
};

// A world with one scene object and a VM with every script class. The Lua
// function recorder(names...) makes a table whose handlers of those names
// append "Name arg1 arg2 ..." to the global list calls, after checking that
// they got the table itself first; calls() reads that list.
class EventFixture : public ::testing::Test {
protected:
    EventFixture() {
        lua.run(R"(
            calls = {}
            local function describe(v)
                if v ~= nil and v == probe then return 'probe' end
                return tostring(v)
            end
            function recorder(...)
                local t = {}
                for _, name in ipairs({...}) do
                    t[name] = function(self, ...)
                        assert(self == t, 'the bound table comes first')
                        local line = name
                        for i = 1, select('#', ...) do
                            line = line .. ' ' .. describe((select(i, ...)))
                        end
                        calls[#calls + 1] = line
                    end
                end
                return t
            end)");
    }

    std::vector<std::string> calls() {
        std::vector<std::string> out;
        const int count = static_cast<int>(lua.number("return #calls"));
        for (int i = 1; i <= count; ++i)
            out.push_back(lua.text("return calls[" + std::to_string(i) + "]"));
        return out;
    }
    void clearCalls() { lua.run("calls = {}"); }

    // Error lines that contain text (handler errors carry a traceback).
    static int errorsWith(const platform::CapturingLogSink& log, std::string_view text) {
        int count = 0;
        for (const std::string& line : log.errors())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    platform::World world;
    ScriptVm lua;
    platform::SceneObject& object = world.createObject("host");
};

}  // namespace keel::test
