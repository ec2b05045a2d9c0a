#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "effects/effect_components.h"
#include "effects/effects_lua.h"
#include "effects/my_effect.h"
#include "platform/fx/fx_components.h"
#include "platform/log/log.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/frame_driver.h"
#include "platform/lua/lua_api.h"
#include "platform/lua/lua_ref.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/engine/engine_module.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"
#include "platform/tween/lua/tween_lua.h"
#include "support/lua_script_helpers.h"

namespace keel::test {

// A world with the effect and particle component types, and a real VM set up
// as the script host sets one up, with the effect classes registered.
class EffectsFixture : public ::testing::Test, public LuaScriptHelpers {
protected:
    EffectsFixture() {
        platform::registerFxComponents();
        registerEffectComponents();
        MyEffect::SetAniPercent(MyEffect::kDefaultAniPercent);
        vm.setScriptReader(
            platform::folderScriptReader(KEEL_SOURCE_DIR "/src/platform/lua/prelude"));
        platform::registerEngineBaseClasses(vm.classes());
        registerMyEffect(vm.classes());
        registerMyMultiEffect(vm.classes());
        registerMyBloodEffect(vm.classes());
        registerMyMoveTarget(vm.classes());
        registerMyMoveEffect(vm.classes());
        registerSkeletonHelper(vm.classes());
        platform::registerTweenModule(vm);
        platform::registerEngineModule(vm);
        const platform::LuaCallResult started = platform::startPrelude(vm);
        EXPECT_TRUE(started.ok()) << started.error;
    }
    ~EffectsFixture() override { MyEffect::SetAniPercent(MyEffect::kDefaultAniPercent); }

    platform::LuaVm& scriptVm() override { return vm; }

    // A tree built from a template document (none when it is refused).
    platform::SceneObject* build(std::string_view json) {
        return platform::SceneBuilder(world).instantiate(platform::Json::parse(json));
    }

    // A Lua function counting its calls in the global `name`.
    platform::LuaFunctionRef counter(const std::string& name) {
        run(name + " = 0");
        lua_State* L = vm.state();
        const std::string code = "return function() " + name + " = " + name + " + 1 end";
        EXPECT_EQ(luaL_loadstring(L, code.c_str()), 0);
        lua_call(L, 0, 1);
        platform::LuaFunctionRef ref = platform::LuaFunctionRef::fromStack(L, -1);
        lua_pop(L, 1);
        return ref;
    }

    // The frame, counted from 1, whose destroy pass took the object; 0 when it
    // is still there after maxFrames.
    int frameGone(platform::SceneObject& object, double dt, int maxFrames = 40) {
        const platform::Handle<platform::SceneObject> handle(&object);
        for (int frame = 1; frame <= maxFrames; ++frame) {
            world.step(dt);
            if (!handle)
                return frame;
        }
        return 0;
    }

    platform::World world;
    platform::CapturingLogSink log;
    platform::LuaVm vm;
};

}  // namespace keel::test
