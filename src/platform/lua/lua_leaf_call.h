#pragma once

// Leaf members: methods whose C++ takes plain values (numbers, booleans, byte
// arrays), touches no Lua state and calls no script. Where the VM compiles
// foreign calls into its traces (LuaJIT), such a member is a small Lua
// function that checks its arguments with guards the compiler keeps in the
// trace and calls the C++ through a function pointer: a per-frame call costs a
// fraction of a C function's. Every call the guards do not take (another
// type, a Lua string for a byte array, a wrong count, a subclass) goes to the
// member's ordinary entry, which converts and reports as every member does.
// An exception thrown by the C++ is kept and raised by the Lua function as the
// ordinary entry raises it, once the C++ has unwound. Elsewhere a leaf member
// is an ordinary member.

#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/byte_array.h"
#include "platform/lua/byte_array_lua.h"
#include "platform/lua/lua_class_registry.h"
#include "platform/lua/number_conversion.h"

namespace keel::platform {

// What a foreign call that gave no result left for the Lua side to settle.
struct LeafOutcome {
    enum class State : unsigned char { Done, Threw, Refused };
    State state = State::Done;
    std::exception_ptr error;  // Threw: the exception
};

namespace detail {

// The C type a parameter crosses the foreign call as, and its conversion.
template <class P>
struct LeafParameter {
    static constexpr bool supported = false;
};

template <class P>
requires isLuaNumberType<std::remove_cvref_t<P>>
struct LeafParameter<P> {
    static constexpr bool supported = true;
    static constexpr char code = 'n';
    using Foreign = double;
    static bool accepts(double) { return true; }
    static std::remove_cvref_t<P> pass(double value) {
        return numberTo<std::remove_cvref_t<P>>(value);
    }
};

template <class P>
requires std::is_same_v < std::remove_cvref_t<P>,
bool > struct LeafParameter<P> {
    static constexpr bool supported = true;
    static constexpr char code = 'b';
    using Foreign = bool;
    static bool accepts(bool) { return true; }
    static bool pass(bool value) { return value; }
};

template <class P>
requires(std::is_same_v<std::remove_cvref_t<P>, ByteArray>&&
             std::is_lvalue_reference_v<P>) struct LeafParameter<P> {
    static constexpr bool supported = true;
    static constexpr char code = 'y';
    using Foreign = void*;  // the userdata's payload
    static bool accepts(void* payload) { return byteArrayInBox(payload) != nullptr; }
    static ByteArray& pass(void* payload) { return *byteArrayInBox(payload); }
};

template <class R>
inline constexpr char leafResultCode = std::is_void_v<R>         ? 'v'
                                       : std::is_same_v<R, bool> ? 'b'
                                       : std::is_arithmetic_v<R> ? 'n'
                                                                 : '?';

// The object behind a plain object's payload when the userdata is one of
// cls's boxes; null otherwise. The Lua side has checked its metatable, so
// only a userdata that a script gave cls's table with the debug library can
// be another's: its first word is read as the magic (the VM's allocator keeps
// a header word after every block, so even an empty payload has one to read),
// and nothing further unless it matches.
template <class T>
T* leafSelf(const void* payload, const ClassInfo* cls) {
    const auto* bound = static_cast<const BoundObject*>(payload);
    if (bound->magic != BoundObject::kMagic || bound->cls != cls)
        return nullptr;
    return static_cast<T*>(bound->pointer());
}

inline double leafFailure(LeafOutcome* outcome, LeafOutcome::State state) {
    outcome->state = state;
    if (state == LeafOutcome::State::Threw)
        outcome->error = std::current_exception();
    return std::numeric_limits<double>::quiet_NaN();
}

// A leaf member's own block (a userdata it holds): the class of the objects
// it takes, then a copy of its callable.
inline constexpr std::size_t kLeafCallableOffset = 8;

// The foreign function of callable F (R)(T&, P...). Its result is a double
// (booleans 0 or 1); NaN with the outcome set when it gave none.
template <class T, class F, class R, class... P>
struct LeafThunk {
    static double call(LeafOutcome* outcome, const void* block, void* self,
                       typename LeafParameter<P>::Foreign... args) noexcept {
        const ClassInfo* cls = nullptr;
        std::memcpy(&cls, block, sizeof cls);
        T* object = leafSelf<T>(self, cls);
        if (!object || !(LeafParameter<P>::accepts(args) && ...))
            return leafFailure(outcome, LeafOutcome::State::Refused);
        const F& fn = *reinterpret_cast<const F*>(static_cast<const unsigned char*>(block) +
                                                  kLeafCallableOffset);
        try {
            if constexpr (std::is_void_v<R>) {
                std::invoke(fn, *object, LeafParameter<P>::pass(args)...);
                return 0.0;
            } else if constexpr (std::is_same_v<R, bool>) {
                return std::invoke(fn, *object, LeafParameter<P>::pass(args)...) ? 1.0 : 0.0;
            } else {
                return static_cast<double>(
                    std::invoke(fn, *object, LeafParameter<P>::pass(args)...));
            }
        } catch (...) {
            return leafFailure(outcome, LeafOutcome::State::Threw);
        }
    }
};

// What the Lua side needs to build a leaf member.
struct LeafCall {
    void* thunk;             // the LeafThunk's call
    std::string parameters;  // one code per parameter after the object
    char result;             // 'v', 'b' or 'n'
    const void* callable;    // copied into the member (trivially copyable)
    std::size_t callableSize;
};

// Params: the callable's parameter list, the object first.
template <class T, class F, class R, template <class...> class Params, class... P>
LeafCall makeLeafCall(const F& fn, Params<T&, P...>) {
    static_assert(!std::is_base_of_v<Object, T>, "leaf members are for plain classes");
    static_assert((LeafParameter<P>::supported && ...),
                  "a leaf member takes numbers, booleans and byte arrays only");
    static_assert(leafResultCode<R> != '?', "a leaf member gives nothing, a boolean or a number");
    static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>);
    static_assert(alignof(F) <= kLeafCallableOffset);
    return LeafCall{reinterpret_cast<void*>(&LeafThunk<T, F, R, P...>::call),
                    std::string{LeafParameter<P>::code...}, leafResultCode<R>, &fn, sizeof(F)};
}

// Replaces table[name] of cls's class table (the ordinary entry, set before)
// by the leaf member, where the VM has foreign calls; nothing elsewhere.
// Throws LuaError.
void installLeafCall(lua_State* L, const ClassInfo& cls, std::string_view name,
                     const LeafCall& call);
// Takes what leaf members need from a new state, before any script runs.
// Throws LuaError.
void prepareLeafCalls(lua_State* L);

}  // namespace detail
}  // namespace keel::platform
