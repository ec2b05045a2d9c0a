#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/log/log.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/frame_driver.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/engine/engine_module.h"
#include "platform/scene/world.h"
#include "support/lua_script_helpers.h"

namespace keel::platform::testing {

// A world and a real VM prepared the way the script host prepares one: the
// engine's base classes, the Engine module, then the prelude scripts.
class EngineFixture : public ::testing::Test, public keel::test::LuaScriptHelpers {
protected:
    EngineFixture() {
        vm.setScriptReader(folderScriptReader(KEEL_SOURCE_DIR "/src/platform/lua/prelude"));
        registerEngineBaseClasses(vm.classes());
        registerEngineModule(vm);
        const LuaCallResult started = startPrelude(vm);
        EXPECT_TRUE(started.ok()) << started.error;
    }

    LuaVm& scriptVm() override { return vm; }

    World world;
    CapturingLogSink log;
    LuaVm vm;
};

}  // namespace keel::platform::testing
