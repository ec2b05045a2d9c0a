#pragma once

// Vectors, colours and rectangles cross between C++ and Lua by value. In: any
// table with numeric fields x, y (Vec2), x, y, z (Vec3), r, g, b and an
// optional a (Color, a = 1 when absent) or x, y, width, height (Rect), read
// raw. Out: a new Engine.Vector2, Engine.Vector3, Engine.Color or Engine.Rect
// made by the constructors that the value-type prelude
// (prelude/keel_values.lua) defines.
//
// Order in a VM: the module registration runs before the prelude, so nothing
// here looks a constructor up at registration. The prelude adds its
// constructors to the native table that startPrelude hands it (the table the
// VM keeps as its frame hooks); the first push of each kind takes a registry
// reference to its constructor from there. A push before the prelude has run
// raises a Lua error.
//
// Include this header wherever such a value is bound.

#include "platform/lua/lua_value.h"
#include "platform/scene/math.h"
#include "platform/ui/rect_transform.h"

namespace keel::platform {

namespace detail {

enum class ValueType { Vector2, Vector3, Color, Rect };

// Reads the named numeric fields of the table at index into out, raw (no
// metamethods). False when the value is no table or a field is no number.
// Never raises.
bool readNumberFields(lua_State* L, int index, const char* const* names, int count, float* out);
// The same for one field that may be absent (out keeps its value then); false
// when it is there and no number. Never raises.
bool readOptionalNumberField(lua_State* L, int index, const char* name, float* out);
// Makes a value with the prelude's constructor. May raise: only inside a
// protected job.
void rawPushValueType(lua_State* L, ValueType type, const float* values, int count);

}  // namespace detail

template <>
struct LuaValue<Vec2> {
    using Stored = Vec2;
    static bool is(lua_State* L, int i) {
        float v[2];
        return read(L, i, v);
    }
    static Vec2 get(lua_State* L, int i, const CallSite& site) {
        float v[2];
        if (!read(L, i, v))
            site.badArgument(L, i, "Vector2");
        return {v[0], v[1]};
    }
    static Vec2 pass(Vec2 value) { return value; }
    static void rawPush(lua_State* L, const Vec2& value) {
        const float v[2] = {value.x, value.y};
        detail::rawPushValueType(L, detail::ValueType::Vector2, v, 2);
    }
    static int push(lua_State* L, const Vec2& value) { return detail::pushProtected(L, value); }

private:
    static bool read(lua_State* L, int i, float* v) {
        static constexpr const char* kNames[] = {"x", "y"};
        return detail::readNumberFields(L, i, kNames, 2, v);
    }
};

template <>
struct LuaValue<Vec3> {
    using Stored = Vec3;
    static bool is(lua_State* L, int i) {
        float v[3];
        return read(L, i, v);
    }
    static Vec3 get(lua_State* L, int i, const CallSite& site) {
        float v[3];
        if (!read(L, i, v))
            site.badArgument(L, i, "Vector3");
        return {v[0], v[1], v[2]};
    }
    static Vec3 pass(Vec3 value) { return value; }
    static void rawPush(lua_State* L, const Vec3& value) {
        const float v[3] = {value.x, value.y, value.z};
        detail::rawPushValueType(L, detail::ValueType::Vector3, v, 3);
    }
    static int push(lua_State* L, const Vec3& value) { return detail::pushProtected(L, value); }

private:
    static bool read(lua_State* L, int i, float* v) {
        static constexpr const char* kNames[] = {"x", "y", "z"};
        return detail::readNumberFields(L, i, kNames, 3, v);
    }
};

template <>
struct LuaValue<Color> {
    using Stored = Color;
    static bool is(lua_State* L, int i) {
        Color c;
        return read(L, i, c);
    }
    static Color get(lua_State* L, int i, const CallSite& site) {
        Color c;
        if (!read(L, i, c))
            site.badArgument(L, i, "Color");
        return c;
    }
    static Color pass(Color value) { return value; }
    static void rawPush(lua_State* L, const Color& value) {
        const float v[4] = {value.r, value.g, value.b, value.a};
        detail::rawPushValueType(L, detail::ValueType::Color, v, 4);
    }
    static int push(lua_State* L, const Color& value) { return detail::pushProtected(L, value); }

private:
    static bool read(lua_State* L, int i, Color& c) {
        static constexpr const char* kNames[] = {"r", "g", "b"};
        float v[3];
        float alpha = 1.0f;
        if (!detail::readNumberFields(L, i, kNames, 3, v) ||
            !detail::readOptionalNumberField(L, i, "a", &alpha))
            return false;
        c = {v[0], v[1], v[2], alpha};
        return true;
    }
};

template <>
struct LuaValue<Rect> {
    using Stored = Rect;
    static bool is(lua_State* L, int i) {
        float v[4];
        return read(L, i, v);
    }
    static Rect get(lua_State* L, int i, const CallSite& site) {
        float v[4];
        if (!read(L, i, v))
            site.badArgument(L, i, "Rect");
        return {v[0], v[1], v[2], v[3]};
    }
    static Rect pass(Rect value) { return value; }
    static void rawPush(lua_State* L, const Rect& value) {
        const float v[4] = {value.x, value.y, value.width, value.height};
        detail::rawPushValueType(L, detail::ValueType::Rect, v, 4);
    }
    static int push(lua_State* L, const Rect& value) { return detail::pushProtected(L, value); }

private:
    static bool read(lua_State* L, int i, float* v) {
        static constexpr const char* kNames[] = {"x", "y", "width", "height"};
        return detail::readNumberFields(L, i, kNames, 4, v);
    }
};

}  // namespace keel::platform
