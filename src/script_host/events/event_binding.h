#pragma once

#include <array>
#include <string_view>

#include "platform/lua/bound_table.h"

namespace keel {

// Binds a component's table: nil or a table no longer alive unbinds; any
// other table has every handler looked up first and replaces the binding
// only when all of them are nil or functions, so a failed Bind leaves the
// component as it was.
template <std::size_t N>
void bindHandlers(platform::BoundTable& bound, const platform::LuaTableRef& lua,
                  const std::array<std::string_view, N>& names) {
    if (!lua.alive()) {
        bound.clear();
        return;
    }
    bound = platform::BoundTable(lua, std::span(names), platform::BoundTable::NonFunctions::Refuse);
}

}  // namespace keel
