/*
 * Gives tests a Lua VM that loads scripts from a map in memory, so that a test can fill scripts by
 * name before a script asks for them.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "support/lua_script_helpers.h"

namespace keel::platform::testing {

// A real VM whose scripts come from an in-memory table.
class LuaFixture : public ::testing::Test, public keel::test::LuaScriptHelpers {
protected:
    LuaFixture() {
        vm.setScriptReader([this](std::string_view name) -> std::optional<ScriptSource> {
            // Recorded before the lookup, so names that are not found appear in requested too.
            requested.emplace_back(name);
            auto found = scripts.find(name);
            if (found == scripts.end())
                return std::nullopt;
            return ScriptSource{found->second, ""};
        });
    }

    LuaVm& scriptVm() override { return vm; }

    LuaVm vm;
    std::map<std::string, std::string, std::less<>> scripts;
    std::vector<std::string> requested;
};

}  // namespace keel::platform::testing
