/*
 * Translates Lua calls into calls on SoundManager and UISound. Functions with optional arguments
 * are bound as sets of lambdas, one for each accepted form, so the defaults stay in the C++
 * declarations. Names arrive as optional strings and are passed on as views; nil becomes an empty
 * optional, which the manager handles itself.
 */
#include "sound/sound_lua.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/lua/lua_class.h"
#include "platform/scene/component.h"
#include "sound/fx_settings_value.h"
#include "sound/sound_manager.h"
#include "sound/ui_sound.h"

namespace keel {
namespace {

using FX = SoundManager::FXSettings;
// A name from the scripts: a text, or nil for none.
using Name = std::optional<std::string>;
using Names = std::vector<std::string>;

// The view points into name's own characters, so it must not outlive name. The forms below use it
// only within the call that owns the string.
std::optional<std::string_view> view(const Name& name) {
    if (!name)
        return std::nullopt;
    return std::string_view(*name);
}

// A nil name is let through: PlayBGM logs it as not found and leaves the music as it is.
auto playBGMForms() {
    return platform::overloads(
        [](SoundManager& s, const Name& name) { s.PlayBGM(view(name)); },
        [](SoundManager& s, const Name& name, bool loop) { s.PlayBGM(view(name), loop); },
        [](SoundManager& s, const Name& name, bool loop, float fadeIn) {
            s.PlayBGM(view(name), loop, fadeIn);
        },
        [](SoundManager& s, const Name& name, bool loop, float fadeIn, float fadeOut) {
            s.PlayBGM(view(name), loop, fadeIn, fadeOut);
        });
}

// By count, then in this order for two and three values: a name and
// booleans, a name and a setting, a list of names and a setting.
auto playSoundEffectForms() {
    // The forms without a setting return the channel number, or -1 when nothing was started. The
    // forms with a setting return nothing, so a script cannot learn the channel from them. A nil
    // name is logged by the first kind when effects are enabled, and ignored by the second.
    return platform::overloads(
        [](SoundManager& s, const Name& name) { return s.PlaySoundEffect(view(name)); },
        [](SoundManager& s, const Name& name, bool loop) {
            return s.PlaySoundEffect(view(name), loop);
        },
        [](SoundManager& s, const Name& name, FX settings) {
            s.PlaySoundEffect(view(name), settings);
        },
        [](SoundManager& s, const Names& names, FX settings) {
            s.PlaySoundEffect(std::span<const std::string>(names), settings);
        },
        [](SoundManager& s, const Name& name, bool loop, bool speed) {
            return s.PlaySoundEffect(view(name), loop, speed);
        },
        [](SoundManager& s, const Name& name, FX settings, bool loop) {
            s.PlaySoundEffect(view(name), settings, loop);
        },
        [](SoundManager& s, const Names& names, FX settings, bool loop) {
            s.PlaySoundEffect(std::span<const std::string>(names), settings, loop);
        });
}

}  // namespace

void registerSoundManager(platform::ClassRegistry& registry) {
    platform::ClassBinder<SoundManager> binder(registry, "SoundManager");
    // Assigning enableMusic in a script goes through setEnableMusic, so it also stops or resumes
    // the music and does not merely change a flag.
    binder.base<platform::Component>()
        .method("EnableBGM", [](SoundManager& s, bool enable) { s.EnableBGM(enable); })
        .method("StopBGM", [](SoundManager& s) { s.StopBGM(); })
        .method("PlayBGM", playBGMForms())
        .method("StopAll", platform::overloads(
                               [](SoundManager& s) { s.StopAll(); },
                               [](SoundManager& s, bool includeBGM) { s.StopAll(includeBGM); }))
        .method("PlaySoundEffect", playSoundEffectForms())
        .variable("enableMusic", &SoundManager::enableMusic, &SoundManager::setEnableMusic)
        .variable("enableSF", &SoundManager::enableSF, &SoundManager::setEnableSF)
        .staticVariable(
            "Active", [] { return SoundManager::Active; },
            [](platform::Handle<SoundManager> manager) { SoundManager::Active = manager; });
    // Needs the class table that the binder has created, and stores FXSettings as a field in it,
    // so it comes after the binding.
    installFXSettingsTable(registry.state(), binder.info().tableRef);
}

void registerUISound(platform::ClassRegistry& registry) {
    platform::ClassBinder<UISound>(registry, "UISound")
        .base<platform::Component>()
        .method("PlaySound",
                platform::overloads([](UISound& u) { u.PlaySound(-1); },
                                    [](UISound& u, int index) { u.PlaySound(index); }));
}

}  // namespace keel
