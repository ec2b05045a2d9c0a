#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/log/log.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/frame_driver.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/modules/engine_module.h"
#include "platform/scene/world.h"

namespace keel::platform::testing {

// A world and a real VM prepared the way the script host prepares one: the
// engine's base classes, the Engine module, then the prelude scripts.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        vm.setScriptReader(folderScriptReader(KEEL_SOURCE_DIR "/src/platform/lua/prelude"));
        registerEngineBaseClasses(vm.classes());
        registerEngineModule(vm);
        const LuaCallResult started = startPrelude(vm);
        EXPECT_TRUE(started.ok()) << started.error;
    }

    // Runs code; fails the test on a Lua error.
    LuaCallResult run(std::string_view code) {
        LuaCallResult result = vm.runString(code);
        EXPECT_TRUE(result.ok()) << result.error;
        return result;
    }
    std::string text(std::string_view code) { return run(code).text.value_or("<no text>"); }
    double number(std::string_view code) { return run(code).number.value_or(-12345.0); }
    bool truth(std::string_view code) {
        return text("return tostring(" + std::string(code) + ")") == "true";
    }
    // The message of the error that code raises (inside pcall).
    std::string errorOf(std::string_view code) {
        return text("local ok, err = pcall(function() " + std::string(code) +
                    " end) return ok and '<no error>' or tostring(err)");
    }

    template <class T>
    void setGlobal(const char* name, const T& value) {
        ValueOf<T>::push(vm.state(), value);
        lua_setglobal(vm.state(), name);
    }

    World world;
    CapturingLogSink log;
    LuaVm vm;
};

}  // namespace keel::platform::testing
