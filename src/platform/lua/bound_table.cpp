#include "platform/lua/bound_table.h"

#include <string>

namespace keel::platform {
namespace {

int lookUp(lua_State* L, void* data) {
    auto* name = static_cast<std::string_view*>(data);
    lua_pushlstring(L, name->data(), name->size());
    lua_gettable(L, 1);
    return 1;
}

}  // namespace

BoundTable::BoundTable(const LuaTableRef& table, std::span<const std::string_view> names,
                       NonFunctions nonFunctions) {
    handlers_.resize(names.size());
    lua_State* L = table.state();
    if (!L)
        return;
    StackGuard guard(L);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string_view name = names[i];
        table.push(L);
        if (protectedRun(L, lookUp, &name, 1, 1) != 0)
            throw LuaError(popErrorText(L));
        if (lua_isfunction(L, -1)) {
            handlers_[i] = LuaFunctionRef::fromStack(L, -1);
        } else if (nonFunctions == NonFunctions::Refuse && !lua_isnil(L, -1)) {
            throw LuaError("'" + std::string(name) + "' of the bound table is a " +
                           luaL_typename(L, -1) + ", expected a function or nil");
        }
        lua_pop(L, 1);
    }
    table_ = table;
}

}  // namespace keel::platform
