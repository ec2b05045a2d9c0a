#pragma once

// The C entry points of bound members, variables and metamethods.
//
// A bound call converts its arguments and runs the C++ function inside
// try/catch (runGuarded). Its results are pushed only afterwards, in the
// entry's own frame, where no C++ object with a destructor is alive: a result
// that owns memory (a string, an array, a shared object) waits in a result
// slot of the VM meanwhile. A push that raises (out of memory) longjmps past
// nothing that needs destroying, and the slot's value is destroyed when the
// slot is next used or when the VM goes. So no push needs a protected call of
// its own.
//
// Entries also bound how deeply calls can nest through the bindings (a Lua
// function calling a bound function that calls Lua again ...): past
// EntryState::kMaxDepth the call fails with a Lua error before it uses more C
// stack.

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/lua/lua_api.h"
#include "platform/lua/lua_protect.h"

namespace keel::platform {

// A result of a C++ call waiting to be pushed, made in place by the call
// (no move of it afterwards). Texts, the commonest result that owns memory,
// are pushed without an indirect call.
class PendingResult {
public:
    static constexpr std::size_t kSize = 64;

    template <class V>
    static constexpr bool fits = sizeof(V) <= kSize && alignof(V) <= alignof(std::max_align_t);

    PendingResult() = default;
    PendingResult(const PendingResult&) = delete;
    PendingResult& operator=(const PendingResult&) = delete;
    ~PendingResult() { clear(); }

    // Stores the V that make() gives; Push(L, stored) pushes it and returns
    // the count of values.
    template <class V, int (*Push)(lua_State*, const V&), class Make>
    void emplace(const Make& make) {
        static_assert(fits<V>);
        clear();
        new (bytes_) V(make());
        push_ = [](lua_State* L, const void* p) { return Push(L, *static_cast<const V*>(p)); };
        if constexpr (std::is_trivially_destructible_v<V>) {
            held_ = Held::Value;
        } else {
            destroy_ = [](void* p) { static_cast<V*>(p)->~V(); };
            held_ = Held::ValueToDestroy;
        }
    }

    // Stores the text that make() gives.
    template <class Make>
    void emplaceText(const Make& make) {
        clear();
        new (bytes_) std::string(make());
        held_ = Held::Text;
    }

    bool holds() const { return held_ != Held::Nothing; }

    // Pushes the value (may raise), then destroys it. A push that raises
    // leaves the value to be destroyed by the next emplace or clear.
    int pushAndClear(lua_State* L) {
        if (held_ != Held::Text)
            return pushValueAndClear(L);
        const std::string& held = *text();
        lua_pushlstring(L, held.data(), held.size());
        held_ = Held::Nothing;
        std::destroy_at(text());
        return 1;
    }

    void clear() noexcept {
        if (held_ != Held::Nothing)
            clearHeld();
    }

private:
    enum class Held : unsigned char { Nothing, Text, Value, ValueToDestroy };

    [[gnu::noinline]] int pushValueAndClear(lua_State* L) {
        const int count = push_(L, bytes_);
        clear();
        return count;
    }

    [[gnu::noinline]] void clearHeld() noexcept {
        const Held held = held_;
        held_ = Held::Nothing;
        if (held == Held::Text)
            std::destroy_at(text());
        else if (held == Held::ValueToDestroy)
            destroy_(bytes_);
    }

    std::string* text() { return std::launder(reinterpret_cast<std::string*>(bytes_)); }

    alignas(std::max_align_t) unsigned char bytes_[kSize];
    int (*push_)(lua_State*, const void*) = nullptr;
    void (*destroy_)(void*) = nullptr;
    Held held_ = Held::Nothing;
};

// Per VM: how deeply calls nest through the binding layer now, and a result
// slot per level. Entries whose result may wait in a slot (texts, arrays,
// objects) and the metamethods count a level, and so does every protected
// run, through which the binding layer calls back into Lua; entries whose
// results are nothing, numbers or booleans count none of their own (a call
// back into Lua from their C++ counts as a protected run).
//
// A Lua error that unwinds an entry (a push that ran out of memory, inside a
// script's pcall) skips its decrement; the protected run around it restores
// the depth when it ends. Until then such a level only takes room, so each
// level also notes the C stack frame it runs in, and at the bound the levels
// whose frames are not above the one entering now (they cannot be its
// callers any more) are dropped before the call is refused.
struct EntryState {
    static constexpr int kMaxDepth = 160;

    int depth = 0;
    std::array<const void*, kMaxDepth + 2> frames{};
    std::array<PendingResult, kMaxDepth + 2> slots;

    // Returns false when the nesting is at its bound.
    bool enter(const void* frame) {
        if (depth >= kMaxDepth && !dropUnwound(frame))
            return false;
        frames[static_cast<std::size_t>(++depth)] = frame;
        return true;
    }

private:
    // Drops the levels left by entries that a Lua error unwound; true when
    // that made room.
    bool dropUnwound(const void* frame) {
        while (depth > 0 && !(frames[static_cast<std::size_t>(depth)] > frame))
            --depth;
        return depth < kMaxDepth;
    }
};

namespace detail {
// Makes state the entry state of L's VM and keeps the text of the depth
// error ready (so that raising it allocates nothing). Throws LuaError.
void installEntryState(lua_State* L, EntryState* state);
// The entry state of L's VM, or null before installEntryState. Never raises.
EntryState* entryStateOf(lua_State* L);
// Pushes the "C stack overflow" error text. Never raises once installed.
void pushTooDeep(lua_State* L);
// Pushes that text and raises it.
int raiseTooDeep(lua_State* L);
}  // namespace detail

// Runs body(L, PendingResult&) -> int (values it pushed itself) as an entry
// point: bounded nesting, C++ exceptions become Lua errors, and the pending
// result is pushed after the body has unwound. mayPend false: the body never
// leaves a pending result (it returns nothing, numbers or booleans).
template <bool mayPend = true, class Body>
int runEntry(lua_State* L, EntryState& state, const Body& body) {
    if (!state.enter(__builtin_frame_address(0)))
        return detail::raiseTooDeep(L);
    PendingResult& result = state.slots[static_cast<std::size_t>(state.depth)];
    int count = detail::runGuarded(L, [&result, &body](lua_State* S) { return body(S, result); });
    if (count == detail::kRaiseError) {
        --state.depth;
        return lua_error(L);
    }
    if constexpr (mayPend) {
        if (result.holds())
            count += result.pushAndClear(L);
    }
    --state.depth;
    return count;
}

}  // namespace keel::platform
