#pragma once

#include "platform/fx/particle_renderer.h"
#include "platform/scene/object.h"

namespace keel {

// Eases a particle renderer's length scale from one value to another over a
// time, out-quadratic (quick at first, slowing to the end). Each step sets
// the value reached, and is skipped once the renderer has gone; the last
// step sets the end value exactly. A duration of 0 or less ends on the first
// step.
class LengthStretch {
public:
    LengthStretch(platform::Handle<platform::ParticleRenderer> renderer, float from, float to,
                  float duration)
        : renderer_(renderer), from_(from), to_(to), duration_(duration) {}

    // Advances by seconds; false once the stretch is complete.
    bool step(float seconds);
    bool done() const { return done_; }
    // The eased value at a time into the stretch.
    float valueAt(float elapsed) const;

private:
    platform::Handle<platform::ParticleRenderer> renderer_;
    float from_;
    float to_;
    float duration_;
    float elapsed_ = 0;
    bool done_ = false;
};

}  // namespace keel
