/*
 * Advances the elapsed time, then hands the renderer the length eased for it.
 */
#include "effects/length_stretch.h"

namespace keel {

float LengthStretch::valueAt(float elapsed) const {
    if (duration_ <= 0 || elapsed >= duration_)
        return to_;
    const float t = elapsed / duration_;
    // From 0 to 10, half the time gives 10 * 0.5 * 1.5 = 7.5.
    return from_ + (to_ - from_) * t * (2 - t);
}

bool LengthStretch::step(float seconds) {
    if (done_)
        return false;
    elapsed_ += seconds;
    done_ = duration_ <= 0 || elapsed_ >= duration_;
    if (platform::ParticleRenderer* renderer = renderer_.get())
        renderer->setLengthScale(valueAt(elapsed_));
    return !done_;
}

}  // namespace keel
