#include "platform/text_animation/text_animation.h"

#include <cmath>

#include "platform/json/json_limits.h"
#include "platform/scene/world.h"

namespace keel::platform {

void TextAnimation::Play(Handle<TextAnimationPresetAsset> preset) {
    preset_ = preset;
    elapsed_ = 0.0;
    duration_ = 1.0;
    loop_ = false;
    playing_ = preset_.alive();
    if (!playing_)
        return;
    ++plays_;
    const std::optional<Json> doc = parseJsonBounded(preset_->json());
    if (!doc || !doc->is_object())
        return;
    if (auto d = doc->find("duration"); d != doc->end() && d->is_number()) {
        const double seconds = d->get<double>();
        if (std::isfinite(seconds) && seconds > 0.0)
            duration_ = seconds;
    }
    if (auto l = doc->find("loop"); l != doc->end() && l->is_boolean())
        loop_ = l->get<bool>();
}

void TextAnimation::Update() {
    if (!playing_)
        return;
    if (!preset_.alive()) {
        playing_ = false;
        return;
    }
    elapsed_ += world().clock().deltaTime;
    if (elapsed_ < duration_)
        return;
    if (loop_)
        elapsed_ = std::fmod(elapsed_, duration_);
    else
        playing_ = false;
}

}  // namespace keel::platform
