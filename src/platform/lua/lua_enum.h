#pragma once

// Enumerations for scripts. An enumeration is a class table with one
// read-only static per value (Tween.Ease.OutQuad, Engine.LogType.Error);
// each value is one object for the VM's life, so values compare equal, also
// raw, and tostring gives the value's name.
//
// A C++ enum E becomes one by a specialisation of Enumeration<E>:
//   kPath    the class table's dotted global path; error texts name the
//            enumeration by its last part
//   kCount   how many values it has: E's values are 0 .. kCount - 1
//   name(e)  the name of a value, as scripts index it
// ListedEnumeration below gives kCount and name from a list of names and
// checks that the list has one name per value. Then registerEnumeration<E>
// makes its class table, and a parameter or result of type E takes or gives
// only E's value objects, never plain numbers.

#include <array>
#include <concepts>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/lua/lua_class.h"

namespace keel::platform {

template <class E>
struct Enumeration;

template <class E>
concept ScriptEnum = std::is_enum_v<E> && requires(E value) {
    { Enumeration<E>::kPath } -> std::convertible_to<std::string_view>;
    { Enumeration<E>::kCount } -> std::convertible_to<int>;
    { Enumeration<E>::name(value) } -> std::convertible_to<const char*>;
};

// The count and names of an Enumeration<E> whose names are listed in Names,
// an array with static storage; Count comes from E (its last value + 1).
template <class E, int Count, const auto& Names>
struct ListedEnumeration {
    static_assert(std::size(Names) == static_cast<std::size_t>(Count),
                  "an enumeration lists one name per value");
    static constexpr int kCount = Count;
    static const char* name(E value) { return Names[static_cast<std::size_t>(value)]; }
};

template <class E>
struct EnumValue {
    E value;
    const char* name;
};

// The value objects of one enumeration in one VM, for members that give one.
template <class E>
class EnumValues {
public:
    explicit EnumValues(std::vector<std::shared_ptr<EnumValue<E>>> values)
        : values_(std::move(values)) {}

    // Throws std::logic_error for a value out of the enumeration's range.
    std::shared_ptr<EnumValue<E>> of(E value) const {
        const auto index = static_cast<std::size_t>(value);
        if (index >= values_.size())
            throw std::logic_error("enumeration value out of range");
        return values_[index];
    }

private:
    std::vector<std::shared_ptr<EnumValue<E>>> values_;
};

namespace detail {

// The address is the key of E's value objects in the Lua registry: an array
// from 0, kept for the VM's life.
template <class E>
inline constexpr char enumValuesKey = 0;

template <class E>
void* enumValuesKeyOf() {
    return const_cast<char*>(&enumValuesKey<E>);
}

template <class E>
int storeEnumValues(lua_State* L, void* data) {
    const auto& values = *static_cast<const std::vector<std::shared_ptr<EnumValue<E>>>*>(data);
    lua_pushlightuserdata(L, enumValuesKeyOf<E>());
    lua_createtable(L, static_cast<int>(values.size()), 0);
    for (const auto& value : values) {
        rawPushShared(L, value);
        lua_rawseti(L, -2, static_cast<int>(value->value));
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

// Pushes E's value object for value; pushes nothing and returns false when
// E is not registered in this VM or value is out of range. Never raises.
template <class E>
bool pushEnumValue(lua_State* L, E value) {
    lua_pushlightuserdata(L, enumValuesKeyOf<E>());
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_rawgeti(L, -1, static_cast<int>(value));
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

}  // namespace detail

// Makes E's class table at Enumeration<E>::kPath (or a hidden one) with a
// static per value. Throws std::logic_error for a value without a name.
template <ScriptEnum E>
std::shared_ptr<const EnumValues<E>> registerEnumeration(ClassRegistry& registry,
                                                         Expose expose = Expose::Global) {
    using Traits = Enumeration<E>;
    ClassBinder<EnumValue<E>> binder(registry, Traits::kPath, expose);
    binder.toText([](const EnumValue<E>& v) { return std::string(v.name); });
    std::vector<std::shared_ptr<EnumValue<E>>> objects;
    objects.reserve(static_cast<std::size_t>(Traits::kCount));
    for (int i = 0; i < Traits::kCount; ++i) {
        const E value = static_cast<E>(i);
        const char* name = Traits::name(value);
        if (!name || !*name)
            throw std::logic_error(std::string("enumeration ") + Traits::kPath +
                                   " lacks a name for value " + std::to_string(i));
        auto object = std::make_shared<EnumValue<E>>(EnumValue<E>{value, name});
        binder.staticReadOnly(name, [object] { return object; });
        objects.push_back(std::move(object));
    }
    if (protectedRun(registry.state(), detail::storeEnumValues<E>, &objects, 0, 0) != 0)
        throw LuaError(popErrorText(registry.state()));
    return std::make_shared<const EnumValues<E>>(std::move(objects));
}

// Pushes E's value object (see registerEnumeration); may raise, so only
// inside a protected job.
template <ScriptEnum E>
void rawPushEnumValue(lua_State* L, E value) {
    if (!detail::pushEnumValue(L, value)) {
        lua_pushfstring(L, "%s value %d is not registered for scripts", Enumeration<E>::kPath,
                        static_cast<int>(value));
        lua_error(L);
    }
}

// A parameter of an enumeration type takes only that enumeration's values;
// the error text names the enumeration.
template <ScriptEnum E>
struct LuaValue<E> {
    using Stored = E;
    using ValueObject = EnumValue<E>;
    static bool is(lua_State* L, int i) { return LuaValue<ValueObject>::is(L, i); }
    static E get(lua_State* L, int i, const CallSite& site) {
        return LuaValue<ValueObject>::get(L, i, site)->value;
    }
    static E pass(E value) { return value; }
    static void rawPush(lua_State* L, E value) { rawPushEnumValue(L, value); }
    static int push(lua_State* L, E value) {
        if (!detail::pushEnumValue(L, value))
            throw LuaError(std::string(Enumeration<E>::kPath) + " value " +
                           std::to_string(static_cast<int>(value)) +
                           " is not registered for scripts");
        return 1;
    }
};

}  // namespace keel::platform
