#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/lua/bound_table.h"
#include "platform/lua/lua_value.h"

namespace keel::platform {

// A Lua table bound to a plain object that scripts hold, with its handlers
// looked up once, as BoundTable does. The table and its handlers are kept in
// the environment of the object's own userdata rather than in the registry,
// so that a cycle through them (a handler or the table holding the object)
// is one the collector sees: once the scripts drop the object, it goes with
// its table and handlers at the next collection. The binding reads as absent
// once that userdata has been collected or its VM disposed.
class ObjectBoundTable {
public:
    using NonFunctions = BoundTable::NonFunctions;

    ObjectBoundTable() = default;
    ~ObjectBoundTable();
    ObjectBoundTable(const ObjectBoundTable&) = delete;
    ObjectBoundTable& operator=(const ObjectBoundTable&) = delete;

    // Binds the table (nil unbinds) to the object the method was called on.
    // Every handler is looked up first: a lookup that raises, and with
    // NonFunctions::Refuse a value that is neither nil nor a function, throws
    // LuaError and leaves the binding as it was. Throws LuaError too when the
    // object is not a plain object's userdata.
    void bind(const KeptTable& table, std::span<const std::string_view> names,
              NonFunctions nonFunctions = NonFunctions::Skip);
    void bind(const KeptTable& table, std::initializer_list<std::string_view> names,
              NonFunctions nonFunctions = NonFunctions::Skip) {
        bind(table, std::span(names.begin(), names.size()), nonFunctions);
    }

    bool bound() const;
    bool has(std::size_t handler) const;
    // The main state of the binding's VM while bound, else null.
    lua_State* state() const;

    template <class... A>
    LuaCallResult call(std::size_t handler, const A&... args) const {
        if (!has(handler))
            return {};
        std::tuple<const A&...> tuple(args...);
        const Callee callee{binding_.get(), handler};
        return detail::callPushed(state(), &pushHandler, &callee, &detail::pushArgumentTuple<A...>,
                                  &tuple, static_cast<int>(sizeof...(A)));
    }
    template <class... A>
    LuaCallResult callOrThrow(std::size_t handler, const A&... args) const {
        LuaCallResult result = call(handler, args...);
        detail::throwCallError(result);
        return result;
    }

private:
    // One binding's VM; its address keys the binding's record {table,
    // handler 1, ...} in the owner's environment and in the VM's weak table
    // of records, through which C++ finds it.
    struct Binding {
        std::shared_ptr<VmToken> token;
        ~Binding();
    };
    struct Callee {
        const Binding* binding;
        std::size_t handler;
    };

    // Pushes the handler and the table; never fails once has() said yes.
    static int pushHandler(lua_State* L, const void* callee);
    void unbind(lua_State* L, int owner);

    std::unique_ptr<Binding> binding_;
    std::vector<bool> present_;  // by handler: a function was found
};

}  // namespace keel::platform
