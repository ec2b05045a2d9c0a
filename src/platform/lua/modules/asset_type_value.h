#pragma once

#include "platform/bundle/asset.h"
#include "platform/lua/lua_value.h"

namespace keel::platform {

// The field on an asset class table that names its asset type; set when the
// Engine module registers the asset classes.
inline constexpr const char* kAssetTypeField = "__assetType";

// An asset type parameter is an asset class table, such as Engine.TextAsset.
template <>
struct LuaValue<AssetType> {
    using Stored = AssetType;

    static bool is(lua_State* L, int i) { return codeAt(L, i) >= 0; }
    static AssetType get(lua_State* L, int i, const CallSite& site) {
        const int code = codeAt(L, i);
        if (code < 0)
            site.badArgument(L, i, "asset type");
        return static_cast<AssetType>(code);
    }
    static AssetType pass(AssetType t) { return t; }

private:
    // The type code of the class table at i, or -1. Never raises: a raw read.
    static int codeAt(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TTABLE)
            return -1;
        lua_pushstring(L, kAssetTypeField);  // may raise only out of memory
        lua_rawget(L, i < 0 && i > LUA_REGISTRYINDEX ? i - 1 : i);
        int code = -1;
        if (lua_type(L, -1) == LUA_TNUMBER) {
            const lua_Number n = lua_tonumber(L, -1);
            if (n >= 0 && n <= 10 && n == static_cast<int>(n))
                code = static_cast<int>(n);
        }
        lua_pop(L, 1);
        return code;
    }
};

}  // namespace keel::platform
