#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "platform/lua/lua_ref.h"
#include "platform/lua/lua_value.h"

namespace keel::platform {

// A Lua table bound to a framework component, with its event handlers looked
// up once, by fixed names, when it is bound. Lookups use Lua's ordinary
// indexing, so a function the table inherits through its metatable counts.
// Each handler is called with the table as its first argument. A handler that
// is missing (or no function), and every handler of a table that is no longer
// alive, counts as absent: its events are skipped.
class BoundTable {
public:
    // What a value that is neither nil nor a function under a handler's name
    // does: counts as absent, or fails the binding.
    enum class NonFunctions { Skip, Refuse };

    BoundTable() = default;
    // Throws LuaError when a lookup raises (an __index function failing) and,
    // with NonFunctions::Refuse, when a name holds a value that is neither nil
    // nor a function. A failed binding leaves nothing behind, so a holder that
    // assigns the new binding only once it is made replaces all of its
    // handlers or none.
    BoundTable(const LuaTableRef& table, std::span<const std::string_view> names,
               NonFunctions nonFunctions = NonFunctions::Skip);
    BoundTable(const LuaTableRef& table, std::initializer_list<std::string_view> names,
               NonFunctions nonFunctions = NonFunctions::Skip)
        : BoundTable(table, std::span(names.begin(), names.size()), nonFunctions) {}

    bool bound() const { return table_.alive(); }
    bool has(std::size_t handler) const {
        return bound() && handler < handlers_.size() && handlers_[handler].alive();
    }
    const LuaTableRef& table() const { return table_; }
    void clear() {
        table_.release();
        handlers_.clear();
    }

    template <class... A>
    LuaCallResult call(std::size_t handler, const A&... args) const {
        if (!has(handler))
            return {};
        return handlers_[handler].call(table_, args...);
    }
    template <class... A>
    bool callOrLog(std::size_t handler, const A&... args) const {
        LuaCallResult result = call(handler, args...);
        detail::logCallError(result);
        return !result.failed();
    }
    template <class... A>
    LuaCallResult callOrThrow(std::size_t handler, const A&... args) const {
        LuaCallResult result = call(handler, args...);
        detail::throwCallError(result);
        return result;
    }

private:
    LuaTableRef table_;
    std::vector<LuaFunctionRef> handlers_;
};

namespace detail {
// Pushes, for each name, its value in the table at index: the function, or
// nil for nil (and, with NonFunctions::Skip, for any other value). Throws
// LuaError as BoundTable's constructor does; the caller restores the stack.
void pushHandlers(lua_State* L, int table, std::span<const std::string_view> names,
                  BoundTable::NonFunctions nonFunctions);
}  // namespace detail

}  // namespace keel::platform
