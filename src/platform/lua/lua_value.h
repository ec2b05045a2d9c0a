#pragma once

// The one place where values cross between C++ and Lua. LuaValue<T> says, for
// each C++ type a binding may take or give:
//   is(L, i)          whether the Lua value at i fits (overload choice; never raises)
//   get(L, i, site)   the value converted (throws LuaError when it does not fit)
//   pass(stored)      what the bound function receives
//   rawPush(L, v)     pushes; may raise, so only inside a protected job
//   push(L, v)        pushes safely from C++ code; returns the number of values
//
// Parameters: bool; numbers (see number_conversion.h); std::string and
// std::string_view; ByteArray (a byte array, or a Lua string copied fresh;
// taken by reference, the userdata's own array, see ByteArrayReference);
// LuaFunctionRef and LuaTableRef (also nil); LuaAny (anything); KeptTable (a
// table or nil, for the object a method is called on to keep); std::optional
// (nil or the value); std::vector (a Lua array); bound classes by reference
// (T&), by pointer (T*, nil and destroyed engine objects give null), by
// Handle<T> or, for plain classes, by std::shared_ptr<T>.
// Results additionally: std::tuple / std::pair (several values).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/byte_array.h"
#include "platform/lua/lua_class_registry.h"
#include "platform/lua/lua_protect.h"
#include "platform/lua/lua_ref.h"
#include "platform/lua/number_conversion.h"
#include "platform/scene/object.h"

namespace keel::platform {

// Any Lua value, taken as it is.
struct LuaAny {
    lua_State* L = nullptr;
    int index = 0;
    int type() const { return lua_type(L, index); }
};

// A table, or nil, handed to a method of a plain object for the object to keep
// in its own Lua object (see ObjectBoundTable): the stack indexes of the table
// and of the object the method is called on, its first value. Valid during
// the call only.
struct KeptTable {
    lua_State* L = nullptr;
    int owner = 0;
    int index = 0;
    bool isNil() const { return lua_isnoneornil(L, index); }
};

template <class T>
struct LuaValue;
template <class T>
struct NewObject;

namespace detail {

template <class T, template <class...> class Template>
inline constexpr bool isInstanceOf = false;
template <template <class...> class Template, class... A>
inline constexpr bool isInstanceOf<Template<A...>, Template> = true;

template <class T>
inline constexpr bool isHandle = false;
template <class T>
inline constexpr bool isHandle<Handle<T>> = true;

template <class T>
inline constexpr bool hasOwnConversion =
    std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
    std::is_same_v<T, ByteArray> || std::is_same_v<T, LuaFunctionRef> ||
    std::is_same_v<T, LuaTableRef> || std::is_same_v<T, LuaAny> || std::is_same_v<T, KeptTable> ||
    isInstanceOf<T, std::optional> || isInstanceOf<T, std::vector> ||
    isInstanceOf<T, std::shared_ptr> || isInstanceOf<T, std::tuple> || isInstanceOf<T, std::pair> ||
    isHandle<T> || isInstanceOf<T, NewObject>;

// const T* -> T*, references and cv dropped: the type whose LuaValue applies.
template <class P>
struct Normalized {
    using type = std::remove_cvref_t<P>;
};
template <class P>
requires std::is_pointer_v<std::remove_cvref_t<P>>
struct Normalized<P> {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<P>>>;
    using type = std::conditional_t<std::is_same_v<Pointee, char>, const char*, Pointee*>;
};
template <class P>
requires std::is_array_v<std::remove_cvref_t<P>>
struct Normalized<P> {
    using type = const char*;
};

}  // namespace detail

template <class P>
using ValueOf = LuaValue<typename detail::Normalized<P>::type>;

template <class T>
concept BoundClass = std::is_class_v<T> && !detail::hasOwnConversion<T>;

namespace detail {

template <class T>
int pushProtected(lua_State* L, const T& value) {
    ProtectedFn fn = [](lua_State* L, void* data) -> int {
        LuaValue<T>::rawPush(L, *static_cast<const T*>(data));
        return 1;
    };
    if (protectedRun(L, fn, const_cast<void*>(static_cast<const void*>(&value)), 0, 1) != 0)
        throw LuaError(popErrorText(L));
    return 1;
}

std::string registeredName(lua_State* L, std::type_index type);
std::string_view stringAt(lua_State* L, int index);

// Whether the bound object is a T (registered as T or derived from it).
template <class T>
bool boundIs(const BoundObject& bound) {
    if (bound.cls->derivesFrom(typeid(T)))
        return true;
    if constexpr (std::is_base_of_v<Object, T>) {
        // T itself need not be registered: a live object answers for itself.
        if (Object* object = bound.cls->engine ? bound.engineObject() : nullptr)
            return dynamic_cast<T*>(object) != nullptr;
    }
    return false;
}

// The bound object as a T; null when destroyed or no T.
template <class T>
T* boundPointer(const BoundObject& bound) {
    if constexpr (std::is_base_of_v<Object, T>) {
        Object* object = bound.cls->engine ? bound.engineObject() : nullptr;
        return object ? dynamic_cast<T*>(object) : nullptr;
    } else {
        return static_cast<T*>(bound.cls->castTo(bound.pointer(), typeid(T)));
    }
}

// object: a std::shared_ptr<T>, moved into the userdata when an rvalue.
template <class Pointer>
void rawPushShared(lua_State* L, Pointer&& object, bool fresh = false) {
    using T = typename std::remove_cvref_t<Pointer>::element_type;
    const ClassRegistry* registry = ClassRegistry::of(L);
    const ClassInfo* cls = nullptr;
    void* pointer = const_cast<std::remove_const_t<T>*>(object.get());
    const void* identity = pointer;
    if constexpr (std::is_polymorphic_v<T>) {
        identity = dynamic_cast<const void*>(object.get());
        // The complete object is exactly of its dynamic type, so when that is
        // registered the class's pointer is the complete object's address.
        if ((cls = registry ? registry->find(typeid(*object)) : nullptr))
            pointer = const_cast<void*>(identity);
    }
    if (!cls && registry)
        cls = registry->find(typeid(T));
    if (!cls)
        luaL_error(L, "this object's class is not registered for scripts");
    if (BoundObject* box = rawPushPlainBox(L, identity, pointer, cls, fresh))
        box->owner = std::shared_ptr<void>(std::forward<Pointer>(object), pointer);
}

}  // namespace detail

template <>
struct LuaValue<bool> {
    using Stored = bool;
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static bool get(lua_State* L, int i, const CallSite& site) {
        if (!is(L, i))
            site.badArgument(L, i, "boolean");
        return lua_toboolean(L, i) != 0;
    }
    static bool pass(bool value) { return value; }
    static void rawPush(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }
    static int push(lua_State* L, bool value) {
        rawPush(L, value);
        return 1;
    }
};

template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) struct LuaValue<T> {
    using Stored = T;
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static T get(lua_State* L, int i, const CallSite& site) {
        if (!is(L, i))
            site.badArgument(L, i, "number");
        return numberTo<T>(lua_tonumber(L, i));
    }
    static T pass(T value) { return value; }
    static void rawPush(lua_State* L, T value) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
    }
    static int push(lua_State* L, T value) {
        rawPush(L, value);
        return 1;
    }
};

template <>
struct LuaValue<std::string_view> {
    using Stored = std::string_view;
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string_view get(lua_State* L, int i, const CallSite& site) {
        if (!is(L, i))
            site.badArgument(L, i, "string");
        return detail::stringAt(L, i);
    }
    static std::string_view pass(std::string_view value) { return value; }
    static void rawPush(lua_State* L, std::string_view value) {
        lua_pushlstring(L, value.data(), value.size());
    }
    static int push(lua_State* L, std::string_view value) {
        pushStringProtected(L, value);
        return 1;
    }
};

template <>
struct LuaValue<std::string> {
    using Stored = std::string;
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string get(lua_State* L, int i, const CallSite& site) {
        return std::string(LuaValue<std::string_view>::get(L, i, site));
    }
    static std::string& pass(std::string& value) { return value; }
    static void rawPush(lua_State* L, const std::string& value) {
        lua_pushlstring(L, value.data(), value.size());
    }
    static int push(lua_State* L, const std::string& value) {
        pushStringProtected(L, value);
        return 1;
    }
};

// Results and call arguments only (string literals, C texts).
template <>
struct LuaValue<const char*> {
    static void rawPush(lua_State* L, const char* value) {
        if (value)
            lua_pushstring(L, value);
        else
            lua_pushnil(L);
    }
    static int push(lua_State* L, const char* value) {
        if (!value) {
            lua_pushnil(L);
            return 1;
        }
        pushStringProtected(L, value);
        return 1;
    }
};

template <>
struct LuaValue<std::nullptr_t> {
    static void rawPush(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
    static int push(lua_State* L, std::nullptr_t) {
        lua_pushnil(L);
        return 1;
    }
};

template <>
struct LuaValue<ByteArray> {
    using Stored = ByteArray;
    static bool is(lua_State* L, int i) {
        return toByteArray(L, i) != nullptr || lua_type(L, i) == LUA_TSTRING;
    }
    static ByteArray get(lua_State* L, int i, const CallSite& site) {
        if (ByteArray* bytes = toByteArray(L, i))
            return *bytes;
        if (lua_type(L, i) == LUA_TSTRING)
            return ByteArray::copyOf(detail::stringAt(L, i));
        site.badArgument(L, i, "byte array");
    }
    static ByteArray& pass(ByteArray& value) { return value; }
    static void rawPush(lua_State* L, const ByteArray& value) { rawPushByteArray(L, value); }
    static int push(lua_State* L, const ByteArray& value) {
        return detail::pushProtected(L, value);
    }
};

// A byte array parameter taken by reference (const ByteArray& or ByteArray&):
// the function receives the array the userdata holds, which the argument on
// the stack keeps alive for the call, so no shared pointer is copied. A Lua
// string becomes a fresh copy, as for a parameter taken by value, and lives
// for the call. Through ByteArray& a function may replace the script's array
// itself; take const ByteArray& unless that is meant.
struct ByteArrayReference {
    struct Stored {
        ByteArray* held = nullptr;
        ByteArray copy;
    };
    static bool is(lua_State* L, int i) { return LuaValue<ByteArray>::is(L, i); }
    static Stored get(lua_State* L, int i, const CallSite& site) {
        if (ByteArray* bytes = toByteArray(L, i))
            return {bytes, {}};
        return {nullptr, LuaValue<ByteArray>::get(L, i, site)};
    }
    static ByteArray& pass(Stored& value) { return value.held ? *value.held : value.copy; }
};

namespace detail {
template <class P>
struct ParameterConversion {
    using type = ValueOf<P>;
};
template <class P>
requires(std::is_lvalue_reference_v<P>&&
             std::is_same_v<std::remove_cvref_t<P>, ByteArray>) struct ParameterConversion<P> {
    using type = ByteArrayReference;
};
}  // namespace detail

// How a bound function's parameter of type P is taken: ValueOf<P>, except
// where a reference can be handed out instead of a copy.
template <class P>
using ParameterOf = typename detail::ParameterConversion<P>::type;

template <class Ref, int LuaType>
struct LuaRefValue {
    using Stored = Ref;
    static bool is(lua_State* L, int i) {
        return lua_type(L, i) == LuaType || lua_isnoneornil(L, i);
    }
    static Ref get(lua_State* L, int i, const CallSite& site) {
        if (lua_isnoneornil(L, i))
            return Ref();
        if (lua_type(L, i) != LuaType)
            site.badArgument(L, i, lua_typename(L, LuaType));
        return Ref::fromStack(L, i);
    }
    static Ref& pass(Ref& value) { return value; }
    static void rawPush(lua_State* L, const Ref& value) { value.push(L); }
    static int push(lua_State* L, const Ref& value) {
        value.push(L);
        return 1;
    }
};
template <>
struct LuaValue<LuaFunctionRef> : LuaRefValue<LuaFunctionRef, LUA_TFUNCTION> {};
template <>
struct LuaValue<LuaTableRef> : LuaRefValue<LuaTableRef, LUA_TTABLE> {};

template <>
struct LuaValue<LuaAny> {
    using Stored = LuaAny;
    static bool is(lua_State*, int) { return true; }
    static LuaAny get(lua_State* L, int i, const CallSite&) { return LuaAny{L, i}; }
    static LuaAny pass(LuaAny value) { return value; }
};

template <>
struct LuaValue<KeptTable> {
    using Stored = KeptTable;
    static bool is(lua_State* L, int i) { return lua_istable(L, i) || lua_isnoneornil(L, i); }
    static KeptTable get(lua_State* L, int i, const CallSite& site) {
        if (!is(L, i))
            site.badArgument(L, i, "table");
        return KeptTable{L, 1, i};
    }
    static KeptTable pass(KeptTable value) { return value; }
};

template <class X>
struct LuaValue<std::optional<X>> {
    using Stored = std::optional<X>;
    static bool is(lua_State* L, int i) { return lua_isnoneornil(L, i) || ValueOf<X>::is(L, i); }
    static std::optional<X> get(lua_State* L, int i, const CallSite& site) {
        static_assert(std::is_same_v<typename ValueOf<X>::Stored, X>,
                      "std::optional parameters hold values, not bound objects");
        if (lua_isnoneornil(L, i))
            return std::nullopt;
        return ValueOf<X>::get(L, i, site);
    }
    static std::optional<X>& pass(std::optional<X>& value) { return value; }
    static void rawPush(lua_State* L, const std::optional<X>& value) {
        if (value)
            ValueOf<X>::rawPush(L, *value);
        else
            lua_pushnil(L);
    }
    static int push(lua_State* L, const std::optional<X>& value) {
        if (value)
            return ValueOf<X>::push(L, *value);
        lua_pushnil(L);
        return 1;
    }
};

template <class X>
struct LuaValue<std::vector<X>> {
    using Stored = std::vector<X>;
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
    static std::vector<X> get(lua_State* L, int i, const CallSite& site) {
        static_assert(std::is_same_v<typename ValueOf<X>::Stored, X>,
                      "arrays taken from Lua hold values, not bound objects");
        if (!is(L, i))
            site.badArgument(L, i, "array");
        const int count = static_cast<int>(lua_objlen(L, i));
        std::vector<X> out;
        out.reserve(static_cast<std::size_t>(count));
        for (int n = 1; n <= count; ++n) {
            lua_rawgeti(L, i, n);
            if (!ValueOf<X>::is(L, -1)) {
                lua_pop(L, 1);
                site.badArgument(L, i, "array of matching values");
            }
            out.push_back(ValueOf<X>::get(L, lua_gettop(L), site));
            lua_pop(L, 1);
        }
        return out;
    }
    static std::vector<X>& pass(std::vector<X>& value) { return value; }
    static void rawPush(lua_State* L, const std::vector<X>& value) {
        lua_createtable(L, static_cast<int>(value.size()), 0);
        int n = 0;
        for (const X& element : value) {
            ValueOf<X>::rawPush(L, element);
            lua_rawseti(L, -2, ++n);
        }
    }
    static int push(lua_State* L, const std::vector<X>& value) {
        return detail::pushProtected(L, value);
    }
};

template <class... X>
struct LuaValue<std::tuple<X...>> {
    static int push(lua_State* L, const std::tuple<X...>& value) {
        int count = 0;
        std::apply(
            [L, &count](const X&... element) { ((count += ValueOf<X>::push(L, element)), ...); },
            value);
        return count;
    }
};
template <class A, class B>
struct LuaValue<std::pair<A, B>> {
    static int push(lua_State* L, const std::pair<A, B>& value) {
        const int first = ValueOf<A>::push(L, value.first);
        return first + ValueOf<B>::push(L, value.second);
    }
};

// A bound class: an engine object (by weak id) or a plain object.
template <BoundClass T>
struct LuaValue<T> {
    using Stored = T*;
    static bool is(lua_State* L, int i) {
        const BoundObject* bound = toBoundObject(L, i);
        return bound && detail::boundIs<T>(*bound);
    }
    static T* get(lua_State* L, int i, const CallSite& site) {
        return fromBound(L, i, site, toBoundObject(L, i));
    }
    // get() of the value at i, whose toBoundObject() the caller took.
    static T* fromBound(lua_State* L, int i, const CallSite& site, const BoundObject* bound) {
        if constexpr (!std::is_base_of_v<Object, T>) {
            // The common case first: a plain object of exactly this class.
            if (bound && bound->cls->typeInfo == &typeid(T) && bound->pointer())
                return static_cast<T*>(bound->pointer());
        } else if constexpr (requires(Object * object) { static_cast<T*>(object); }) {
            // An engine object pushed as T or a class derived from it is a T:
            // no dynamic cast needed.
            if (bound && bound->cls->engine && bound->cls->chainHas(typeid(T))) {
                if (Object* object = bound->engineObject())
                    return static_cast<T*>(object);
            }
        }
        return getOther(L, i, site, bound);
    }

private:
    // Everything but the common case: other classes, destroyed objects, errors.
    [[gnu::noinline]] static T* getOther(lua_State* L, int i, const CallSite& site,
                                         const BoundObject* bound) {
        if (!bound || !detail::boundIs<T>(*bound))
            site.badArgument(L, i, detail::registeredName(L, typeid(T)));
        T* object = detail::boundPointer<T>(*bound);
        if (!object) {
            const CallSite::Kind kind = site.resolved(L).kind;
            const bool onObject =
                i == 1 && (kind == CallSite::Kind::Method || kind == CallSite::Kind::Variable);
            if (onObject)
                site.destroyedObject(L, bound->cls->name);
            site.badArgument(L, i, detail::registeredName(L, typeid(T)));
        }
        return object;
    }

public:
    static T& pass(T* object) { return *object; }
    static void rawPush(lua_State* L, const T& object) {
        static_assert(std::is_base_of_v<Object, T>,
                      "plain objects are handed to Lua as std::shared_ptr<T>");
        const ClassRegistry* registry = ClassRegistry::of(L);
        const ClassInfo* cls = registry ? registry->classForObject(object, typeid(T)) : nullptr;
        if (!cls)
            luaL_error(L, "this object's class is not registered for scripts");
        rawPushEngineObject(L, const_cast<T*>(&object), cls);
    }
    static int push(lua_State* L, const T& object) { return detail::pushProtected(L, object); }
};

template <BoundClass T>
struct LuaValue<T*> {
    using Stored = T*;
    static bool is(lua_State* L, int i) { return lua_isnoneornil(L, i) || LuaValue<T>::is(L, i); }
    static T* get(lua_State* L, int i, const CallSite& site) {
        if (lua_isnoneornil(L, i))
            return nullptr;
        const BoundObject* bound = toBoundObject(L, i);
        if (!bound || !detail::boundIs<T>(*bound))
            site.badArgument(L, i, detail::registeredName(L, typeid(T)));
        return detail::boundPointer<T>(*bound);
    }
    static T* pass(T* object) { return object; }
    static void rawPush(lua_State* L, const T* object) {
        if (object)
            LuaValue<T>::rawPush(L, *object);
        else
            lua_pushnil(L);
    }
    static int push(lua_State* L, const T* object) {
        if (!object) {
            lua_pushnil(L);
            return 1;
        }
        return LuaValue<T>::push(L, *object);
    }
};

template <class T>
struct LuaValue<Handle<T>> {
    using Stored = Handle<T>;
    static bool is(lua_State* L, int i) { return LuaValue<T*>::is(L, i); }
    static Handle<T> get(lua_State* L, int i, const CallSite& site) {
        return Handle<T>(LuaValue<T*>::get(L, i, site));
    }
    static Handle<T>& pass(Handle<T>& value) { return value; }
    static void rawPush(lua_State* L, const Handle<T>& value) {
        LuaValue<T*>::rawPush(L, value.get());
    }
    static int push(lua_State* L, const Handle<T>& value) {
        return LuaValue<T*>::push(L, value.get());
    }
};

template <class T>
struct LuaValue<std::shared_ptr<T>> {
    static_assert(!std::is_base_of_v<Object, T>, "engine objects are held by Handle<T>");
    using Stored = std::shared_ptr<T>;
    static bool is(lua_State* L, int i) { return LuaValue<T*>::is(L, i); }
    static std::shared_ptr<T> get(lua_State* L, int i, const CallSite& site) {
        if (lua_isnoneornil(L, i))
            return nullptr;
        T* object = LuaValue<T>::get(L, i, site);
        BoundObject& box = *toBoundObject(L, i);
        if (!box.cached)
            cacheBox(L, i, box);  // C++ may hand it back to Lua from now on
        return std::shared_ptr<T>(box.owner, object);
    }
    static std::shared_ptr<T>& pass(std::shared_ptr<T>& value) { return value; }
    static void rawPush(lua_State* L, const std::shared_ptr<T>& value) {
        if (value)
            detail::rawPushShared(L, value);
        else
            lua_pushnil(L);
    }
    static int push(lua_State* L, const std::shared_ptr<T>& value) {
        return detail::pushProtected(L, value);
    }
};

// A plain object just made for Lua (see construct()): no userdata of it
// exists yet and no other shared pointer to it, so pushing it skips the
// userdata cache until C++ takes a shared pointer back.
template <class T>
struct NewObject {
    using Element = T;
    // Mutable: pushing moves it into the userdata.
    mutable std::shared_ptr<T> object;
};

template <class T>
struct LuaValue<NewObject<T>> {
    static void rawPush(lua_State* L, const NewObject<T>& value) {
        detail::rawPushShared(L, std::move(value.object), value.object.use_count() == 1);
    }
    static int push(lua_State* L, const NewObject<T>& value) {
        return LuaValue<std::shared_ptr<T>>::push(L, value.object);
    }
};

// Whether the value at index is an X (or derived from it). Never raises.
template <class X>
bool isInstance(lua_State* L, int index) {
    return LuaValue<X>::is(L, index);
}

// ---- calls into Lua ------------------------------------------------------

namespace detail {
template <class... A>
void pushArgumentTuple([[maybe_unused]] lua_State* L, [[maybe_unused]] void* data) {
    if constexpr (sizeof...(A) > 0) {
        auto& args = *static_cast<std::tuple<const A&...>*>(data);
        std::apply([L](const A&... arg) { (ValueOf<A>::rawPush(L, arg), ...); }, args);
    }
}
}  // namespace detail

template <class... A>
LuaCallResult LuaFunctionRef::call(const A&... args) const {
    if (!alive())
        return {};
    std::tuple<const A&...> tuple(args...);
    return detail::callReferenced(state(), ref(), &detail::pushArgumentTuple<A...>, &tuple,
                                  static_cast<int>(sizeof...(A)));
}

template <class... A>
bool LuaFunctionRef::callOrLog(const A&... args) const {
    LuaCallResult result = call(args...);
    detail::logCallError(result);
    return !result.failed();
}

template <class... A>
LuaCallResult LuaFunctionRef::callOrThrow(const A&... args) const {
    LuaCallResult result = call(args...);
    detail::throwCallError(result);
    return result;
}

}  // namespace keel::platform
