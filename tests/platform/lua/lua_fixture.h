#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"

namespace keel::platform::testing {

// A real VM whose scripts come from an in-memory table.
class LuaFixture : public ::testing::Test {
protected:
    LuaFixture() {
        vm.setScriptReader([this](std::string_view name) -> std::optional<ScriptSource> {
            requested.emplace_back(name);
            auto found = scripts.find(name);
            if (found == scripts.end())
                return std::nullopt;
            return ScriptSource{found->second, ""};
        });
    }

    // Runs code that returns one value; fails the test on a Lua error.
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

    // Sets a global to a value pushed the binding layer's way.
    template <class T>
    void setGlobal(const char* name, const T& value) {
        ValueOf<T>::push(vm.state(), value);
        lua_setglobal(vm.state(), name);
    }

    LuaVm vm;
    std::map<std::string, std::string, std::less<>> scripts;
    std::vector<std::string> requested;
};

}  // namespace keel::platform::testing
