/*
 * Gives Lua byte arrays as full userdata, each holding a tagged box, with metamethods for
 * zero-based access, length, text and collection. The metatable lives in the registry and must be
 * installed before the first array is pushed, since pushing fetches it from there. Metamethods
 * reach their array through the tag check, so other values and arrays already collected are
 * refused, and misuse is reported by throwing LuaError.
 */
#include "platform/lua/byte_array_lua.h"

#include <cstdint>
#include <new>
#include <string>

#include "platform/lua/lua_class_registry.h"
#include "platform/lua/lua_entry.h"
#include "platform/lua/lua_protect.h"
#include "platform/lua/lua_value.h"
#include "platform/lua/number_conversion.h"

namespace keel::platform {
namespace {

// Only its address is used, as a registry key that no other code can hold by accident.
char byteArrayMetaKey;

struct ByteArrayBox {
    static constexpr std::uint64_t kMagic = 0x4b65656c42797431ull;

    // Must stay the first member: byteArrayInBox reads this word from payloads of other kinds to
    // tell them apart.
    std::uint64_t magic = kMagic;
    ByteArray bytes;
};

ByteArray& selfBytes(lua_State* L) {
    ByteArray* bytes = toByteArray(L, 1);
    if (!bytes)
        throw LuaError("byte array expected");
    return *bytes;
}

std::size_t byteIndex(lua_State* L, const ByteArray& bytes, int keyIndex) {
    // The key becomes an integer before the range check, so the check sees the index that is
    // really used. With length 4, indexes 0 to 3 pass, while 4 and -1 throw.
    const std::int32_t index = toInt32(lua_tonumber(L, keyIndex));
    if (index < 0 || static_cast<std::size_t>(index) >= bytes.size()) {
        throw LuaError("byte array index " + std::to_string(index) + " out of range (length " +
                       std::to_string(bytes.size()) + ")");
    }
    return static_cast<std::size_t>(index);
}

int byteArrayIndex(lua_State* L) {
    const ByteArray& bytes = selfBytes(L);
    // Tests the exact type, so the string "1" is not taken as an index and reads as nil.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        lua_pushnumber(L, bytes[byteIndex(L, bytes, 2)]);
    } else if (lua_type(L, 2) == LUA_TSTRING && detail::stringAt(L, 2) == "Length") {
        lua_pushnumber(L, static_cast<lua_Number>(bytes.size()));
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int byteArrayNewIndex(lua_State* L) {
    const ByteArray& bytes = selfBytes(L);
    if (lua_type(L, 2) != LUA_TNUMBER)
        throw LuaError("byte arrays take number indexes, not " + detail::describeKey(L, 2));
    if (lua_type(L, 3) != LUA_TNUMBER)
        throw LuaError("byte array values are numbers, not " + detail::describeValue(L, 3) +
                       " values");
    // Both type checks and the range check come before the store, so a refused write changes
    // nothing. The reference is const, yet the element is writable: constness covers the handle,
    // not the bytes.
    bytes[byteIndex(L, bytes, 2)] = toUint8(lua_tonumber(L, 3));
    return 0;
}

int byteArrayLength(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(selfBytes(L).size()));
    return 1;
}

int byteArrayToString(lua_State* L) {
    // The push may run out of memory while a C++ string is alive, hence the protected helper
    // instead of a plain lua_pushlstring.
    pushStringProtected(L, "ByteArray(" + std::to_string(selfBytes(L).size()) + ")");
    return 1;
}

int byteArrayCollect(lua_State* L) {
    // Clearing the tag makes later lookups of this box give null, so a second call does nothing
    // and a finalizer that still holds the array gets an error instead of its bytes. Lua frees the
    // box's memory itself.
    if (ByteArray* bytes = toByteArray(L, 1)) {
        *bytes = ByteArray();
        static_cast<ByteArrayBox*>(lua_touserdata(L, 1))->magic = 0;
    }
    return 0;
}

void setFunction(lua_State* L, int table, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, table, name);
}

}  // namespace

ByteArray* toByteArray(lua_State* L, int index) {
    // As toBoundObject: a light userdata has length 0.
    void* box = lua_touserdata(L, index);
    // The size test also keeps byteArrayInBox from reading past the end of a smaller userdata.
    if (!box || lua_objlen(L, index) < sizeof(ByteArrayBox))
        return nullptr;
    return byteArrayInBox(box);
}

ByteArray* byteArrayInBox(void* payload) {
    auto* box = static_cast<ByteArrayBox*>(payload);
    return box->magic == ByteArrayBox::kMagic ? &box->bytes : nullptr;
}

void pushByteArrayMetatable(lua_State* L) {
    // Gives nil when the metatable has not been installed.
    lua_pushlightuserdata(L, &byteArrayMetaKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

namespace detail {

void installByteArrayMetatable(lua_State* L) {
    // The key stays below the new table until lua_rawset at the end takes both.
    lua_pushlightuserdata(L, &byteArrayMetaKey);
    lua_newtable(L);
    const int meta = lua_gettop(L);
    setFunction(L, meta, "__index", luaEntry<byteArrayIndex>);
    setFunction(L, meta, "__newindex", luaEntry<byteArrayNewIndex>);
    setFunction(L, meta, "__len", luaEntry<byteArrayLength>);
    setFunction(L, meta, "__tostring", luaEntry<byteArrayToString>);
    setFunction(L, meta, "__gc", luaEntry<byteArrayCollect>);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

ByteArray& rawPushNewByteArray(lua_State* L) {
    // The box is constructed before the metatable is attached, so __gc can never run on raw
    // memory.
    auto* box = new (lua_newuserdata(L, sizeof(ByteArrayBox))) ByteArrayBox();
    pushByteArrayMetatable(L);
    lua_setmetatable(L, -2);
    return box->bytes;
}

}  // namespace detail

}  // namespace keel::platform
