#include "platform/text_animation/lua/text_animation_lua.h"

#include "platform/lua/lua_class.h"
#include "platform/text_animation/text_animation.h"

namespace keel::platform {

void registerTextAnimation(ClassRegistry& registry) {
    ClassBinder<TextAnimation>(registry, "Engine.TextAnimation")
        .base<Component>()
        .readOnly("preset", [](TextAnimation& t) { return t.preset(); })
        .readOnly("isPlaying", [](TextAnimation& t) { return t.isPlaying(); })
        .readOnly("elapsed", [](TextAnimation& t) { return t.elapsed(); })
        .readOnly("duration", [](TextAnimation& t) { return t.duration(); })
        .readOnly("loop", [](TextAnimation& t) { return t.loops(); })
        .method("Play",
                [](TextAnimation& t, TextAnimationPresetAsset* preset) {
                    t.Play(Handle<TextAnimationPresetAsset>(preset));
                })
        .method("Stop", [](TextAnimation& t) { t.Stop(); });
}

}  // namespace keel::platform
