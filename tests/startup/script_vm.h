#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/lua/engine_base.h"
#include "platform/lua/lua_value.h"
#include "platform/lua/lua_vm.h"
#include "script_host/script_classes.h"
#include "startup/script_classes_install.h"

namespace keel::test {

// A VM prepared the way the script host prepares one: the engine's base
// classes, then every installed script-facing class in its global order.
class ScriptVm {
public:
    ScriptVm() {
        installScriptClasses();
        platform::registerEngineBaseClasses(vm.classes());
        ScriptClasses::shared().registerAll(vm);
    }

    // Runs code that returns one value; fails the test on a Lua error.
    platform::LuaCallResult run(std::string_view code) {
        platform::LuaCallResult result = vm.runString(code);
        EXPECT_TRUE(result.ok()) << code << ": " << result.error;
        return result;
    }
    std::string text(std::string_view code) { return run(code).text.value_or("<no text>"); }
    double number(std::string_view code) { return run(code).number.value_or(-12345.0); }
    // The expression's value as text ("true", "nil", ...).
    std::string value(std::string_view expression) {
        return text("return tostring(" + std::string(expression) + ")");
    }
    bool truth(std::string_view expression) { return value(expression) == "true"; }
    // The message of the error that code raises (inside pcall).
    std::string errorOf(std::string_view code) {
        return text("local ok, err = pcall(function() " + std::string(code) +
                    " end) return ok and '<no error>' or tostring(err)");
    }

    template <class T>
    void setGlobal(const char* name, const T& object) {
        platform::ValueOf<T>::push(vm.state(), object);
        lua_setglobal(vm.state(), name);
    }

    platform::LuaVm vm;
};

}  // namespace keel::test
