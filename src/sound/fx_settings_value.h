#pragma once

// How scripts hold SoundManager::FXSettings values: each value is one
// userdata, made once per VM, whose metatable marks it as an FXSettings
// value (so a plain number is none). Scripts find them in the read-only table
// SoundManager.FXSettings (FX_Normal, FX_StopBGM, FX_StopBGMAuto, FX_Skill);
// tostring gives the value's name.

#include "platform/lua/lua_value.h"
#include "sound/sound_manager.h"

namespace keel {

// Makes the values and the read-only table and stores the table as the field
// "FXSettings" of the class table. Throws LuaError.
void installFXSettingsTable(lua_State* L, int classTableRef);

namespace detail {
// The value's number when the value at index is an FXSettings value, else -1.
// Never raises.
int fxSettingsCodeAt(lua_State* L, int index);
}  // namespace detail

}  // namespace keel

namespace keel::platform {

template <>
struct LuaValue<SoundManager::FXSettings> {
    using Stored = SoundManager::FXSettings;
    static bool is(lua_State* L, int i) { return keel::detail::fxSettingsCodeAt(L, i) >= 0; }
    static SoundManager::FXSettings get(lua_State* L, int i, const CallSite& site) {
        const int code = keel::detail::fxSettingsCodeAt(L, i);
        if (code < 0)
            site.badArgument(L, i, "SoundManager.FXSettings");
        return static_cast<SoundManager::FXSettings>(code);
    }
    static SoundManager::FXSettings pass(SoundManager::FXSettings value) { return value; }
};

}  // namespace keel::platform
