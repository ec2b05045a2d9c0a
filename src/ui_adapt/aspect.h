#pragma once

#include <optional>
#include <string>

#include "platform/scene/math.h"

namespace keel::platform {
class CanvasScaler;
}

namespace keel {

// The display's aspect against a reference resolution, in single precision:
// rx = display width / reference width, ry = display height / reference height.
struct AspectRatios {
    float rx = 1.0f;
    float ry = 1.0f;

    // Only strictly wider counts as wider: equal aspects are narrower.
    bool wider() const { return rx > ry; }
    // rx / ry on a wider display, ry / rx on a narrower one; never below 1.
    float quotient() const { return wider() ? rx / ry : ry / rx; }
};

// The display's current resolution (the whole display), as floats.
platform::Vec2 displaySize();

// The ratios of the current display against the scaler's reference
// resolution. None when the scaler is missing, or when the reference
// resolution or the display has no positive, finite size; then *problem says
// which (when given).
std::optional<AspectRatios> aspectAgainst(const platform::CanvasScaler* scaler,
                                          std::string* problem = nullptr);

}  // namespace keel
