/*
 * Compiles the listed Lua scripts one after another in a single fresh Lua state and stops at the
 * first that fails. Loading leaves a compiled chunk on the Lua stack, and it is dropped without
 * being called.
 */
#include "pack/script_check.h"

#include <memory>
#include <string>
#include <string_view>

#include "pack/pack_result.h"
#include "platform/log/log_value.h"
#include "platform/lua/lua_api.h"

namespace keel::pack {
namespace {

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};
using LuaState = std::unique_ptr<lua_State, StateCloser>;

// With the chunk name "=" the compiler's message reads ":LINE: reason".
constexpr const char* kUnnamedChunk = "=";

}  // namespace

void checkScriptsCompile(const std::vector<SourceFile>& scripts) {
    LuaState state(luaL_newstate());
    if (!state)
        throw PackFailure("cannot create a Lua state to compile the scripts");
    lua_State* L = state.get();
    for (const SourceFile& script : scripts) {
        if (!std::string_view(script.path).ends_with(".lua"))
            continue;
        const platform::Bytes bytes = readSourceFile(script);
        const int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes.data()),
                                           bytes.size(), kUnnamedChunk);
        if (status == 0) {
            // Without this pop the stack would grow by one chunk for each script.
            lua_pop(L, 1);
            continue;
        }
        std::size_t length = 0;
        const char* message = lua_tolstring(L, -1, &length);
        // The text belongs to the Lua state, which closes when the exception leaves, so it is
        // copied first.
        const std::string reason = message ? std::string(message, length) : "";
        throw PackFailure(platform::logValue(script.shown) +
                          (reason.starts_with(":") ? reason : ": " + reason) +
                          " (the script does not compile)");
    }
}

}  // namespace keel::pack
