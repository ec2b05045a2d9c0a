/*
 * Checks what LuaVmSettings changes: the names given to loaded chunks, and the refusal to open a
 * socket library. A stub reader returns scripts that report their own chunk source, together with
 * a made-up file path, so the result shows which of the two names the VM picked. Loading by
 * require, dofile and loadfile is compared with the debugger setting off and on.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/lua/lua_vm.h"

namespace keel::platform {
namespace {

// A reader that says it found every script in a file of its own.
ScriptReader readerWithFiles() {
    return [](std::string_view name) -> std::optional<ScriptSource> {
        // Other names are reported as not found, which the socket test below relies on for its
        // error text.
        if (name != "game/unit" && name != "main.lua")
            return std::nullopt;
        // The script returns its own source as Lua recorded it; Lua marks a chunk named after a
        // file with a leading "@".
        return ScriptSource{"return debug.getinfo(1, 'S').source",
                            "/data/Lua/" + std::string(name) + ".file"};
    };
}

std::string chunkSourceOf(LuaVm& vm, const std::string& load) {
    const LuaCallResult r = vm.runString("return " + load);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.text.value_or("<none>");
}

TEST(VmSettings, ChunksAreNamedAfterTheRequestedNameUnlessADebuggerIsOpen) {
    struct Row {
        bool debugger;
        const char* load;
        const char* source;
    } const rows[] = {
        {false, "require 'game.unit'", "@game/unit"},
        {false, "dofile 'main.lua'", "@main.lua"},
        {false, "loadfile('main.lua')()", "@main.lua"},
        {true, "require 'game.unit'", "@/data/Lua/game/unit.file"},
        {true, "dofile 'main.lua'", "@/data/Lua/main.lua.file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.load);
        // Each row needs a fresh VM, since the debugger setting is given at construction and
        // require would reuse a module already loaded.
        LuaVm vm(LuaVmSettings{.openSocketLibrary = false, .openDebugger = row.debugger});
        vm.setScriptReader(readerWithFiles());
        EXPECT_EQ(chunkSourceOf(vm, row.load), row.source);
    }
    // A VM built without settings must behave like the rows with the debugger off.
    LuaVm plain;
    EXPECT_FALSE(plain.settings().openDebugger);
    plain.setScriptReader(readerWithFiles());
    EXPECT_EQ(chunkSourceOf(plain, "require 'game.unit'"), "@game/unit");
}

TEST(VmSettings, NoSocketLibraryIsOpenedAndNoneCanBeAskedFor) {
    LuaVm vm;
    vm.setScriptReader(readerWithFiles());
    // pcall turns the failed require into values, so one string can show the error and that no
    // socket entry exists in package.loaded, package.preload or the globals.
    const LuaCallResult r = vm.runString(
        "local ok, err = pcall(require, 'socket') "
        "return tostring(ok) .. ' ' .. err .. ' ' .. tostring(package.loaded.socket) .. ' ' .. "
        "tostring(package.preload.socket) .. ' ' .. tostring(rawget(_G, 'socket'))");
    EXPECT_EQ(r.text.value_or(r.error), "false cannot find script 'socket' nil nil nil");
    // Asking for the library fails in the constructor, so no VM comes into being.
    EXPECT_THROW(LuaVm(LuaVmSettings{.openSocketLibrary = true}), std::runtime_error);
}

}  // namespace
}  // namespace keel::platform
