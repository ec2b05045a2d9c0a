#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/lua/lua_value.h"
#include "platform/lua/lua_vm.h"

namespace keel::test {

// Runs snippets of Lua in a test's VM and reads their results; a Lua error
// where none is expected fails the test.
class LuaScriptHelpers {
public:
    virtual ~LuaScriptHelpers() = default;

    platform::LuaCallResult run(std::string_view code) {
        platform::LuaCallResult result = scriptVm().runString(code);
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
    // Sets a global to a value pushed the binding layer's way.
    template <class T>
    void setGlobal(const char* name, const T& value) {
        platform::ValueOf<T>::push(scriptVm().state(), value);
        lua_setglobal(scriptVm().state(), name);
    }

protected:
    virtual platform::LuaVm& scriptVm() = 0;
};

}  // namespace keel::test
