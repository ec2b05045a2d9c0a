#pragma once

#include <array>

#include "platform/bundle/asset.h"
#include "platform/lua/lua_enum.h"
#include "platform/lua/lua_value.h"

namespace keel::platform {

namespace detail {
inline constexpr std::array kAssetTypeNames{
    "Any",     "Text",      "Texture",   "Sprite", "Template",
    "Scene",   "AudioClip", "VideoClip", "Font",   "TextAnimationPreset",
    "Manifest"};
}  // namespace detail

// The asset types as an enumeration with no global of its own: scripts meet
// its values only in the asset class tables (see kAssetTypeField).
template <>
struct Enumeration<AssetType>
    : ListedEnumeration<AssetType, static_cast<int>(AssetType::Manifest) + 1,
                        detail::kAssetTypeNames> {
    static constexpr const char* kPath = "Engine.AssetType";
};

// The field on an asset class table that holds its asset type's enumeration
// value; set when the Engine module registers the asset classes.
inline constexpr const char* kAssetTypeField = "__assetType";

// An asset type parameter is an asset class table, such as Engine.TextAsset.
template <>
struct LuaValue<AssetType> {
    using Stored = AssetType;

    static bool is(lua_State* L, int i) { return typeAt(L, i) != nullptr; }
    static AssetType get(lua_State* L, int i, const CallSite& site) {
        const EnumValue<AssetType>* type = typeAt(L, i);
        if (!type)
            site.badArgument(L, i, "asset type");
        return type->value;
    }
    static AssetType pass(AssetType t) { return t; }

private:
    // The enumeration value in the field of the class table at i, or null.
    // Never raises: a raw read.
    static const EnumValue<AssetType>* typeAt(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TTABLE)
            return nullptr;
        lua_pushstring(L, kAssetTypeField);  // may raise only out of memory
        lua_rawget(L, i < 0 && i > LUA_REGISTRYINDEX ? i - 1 : i);
        const BoundObject* bound = toBoundObject(L, -1);
        const EnumValue<AssetType>* type =
            bound && bound->cls->typeInfo == &typeid(EnumValue<AssetType>)
                ? static_cast<const EnumValue<AssetType>*>(bound->pointer())
                : nullptr;
        lua_pop(L, 1);
        return type;
    }
};

}  // namespace keel::platform
