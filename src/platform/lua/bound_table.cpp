/*
 * Resolves a table's handlers by name when it is bound and keeps a reference to each function
 * found, at the position of its name. The lookups leave one stack value per name above the table,
 * and the constructor reads them back by position.
 */
#include "platform/lua/bound_table.h"

#include <string>

namespace keel::platform {
namespace {

// Runs under protectedRun, because an __index function may raise during lua_gettable. The table is
// argument 1 and data points to the name.
int lookUp(lua_State* L, void* data) {
    auto* name = static_cast<std::string_view*>(data);
    lua_pushlstring(L, name->data(), name->size());
    lua_gettable(L, 1);
    return 1;
}

}  // namespace

namespace detail {

void pushHandlers(lua_State* L, int table, std::span<const std::string_view> names,
                  BoundTable::NonFunctions nonFunctions) {
    if (!lua_checkstack(L, static_cast<int>(names.size()) + 2))
        throw LuaError("too many handlers to look up");
    for (std::string_view name : names) {
        lua_pushvalue(L, table);
        if (protectedRun(L, lookUp, &name, 1, 1) != 0)
            throw LuaError(popErrorText(L));
        // Each pass must leave exactly one value on the stack, as the constructor finds handlers
        // by counting slots from the table.
        if (lua_isfunction(L, -1) || lua_isnil(L, -1))
            continue;
        if (nonFunctions == BoundTable::NonFunctions::Refuse) {
            throw LuaError("'" + std::string(name) + "' of the bound table is a " +
                           luaL_typename(L, -1) + ", expected a function or nil");
        }
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

}  // namespace detail

BoundTable::BoundTable(const LuaTableRef& table, std::span<const std::string_view> names,
                       NonFunctions nonFunctions) {
    // Done before the early return, so a reference without a state still gives one empty slot per
    // name.
    handlers_.resize(names.size());
    lua_State* L = table.state();
    if (!L)
        return;
    StackGuard guard(L);
    table.push(L);
    const int tableIndex = lua_gettop(L);
    detail::pushHandlers(L, tableIndex, names, nonFunctions);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With the table at 5, the value for names[2] is at 8.
        const int index = tableIndex + 1 + static_cast<int>(i);
        if (lua_isfunction(L, index))
            handlers_[i] = LuaFunctionRef::fromStack(L, index);
    }
    table_ = table;
}

}  // namespace keel::platform
