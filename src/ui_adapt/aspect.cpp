/*
 * Divides the current display's size by a canvas scaler's reference resolution, one ratio per
 * axis. Both sizes are checked before the division, so a zero, negative or non-finite size yields
 * no ratios. Each call reads the device and the scaler afresh.
 */
#include "ui_adapt/aspect.h"

#include <cmath>

#include "platform/device/device.h"
#include "platform/ui/canvas_scaler.h"

namespace keel {
namespace {

// A NaN fails the comparisons with zero; infinity passes them, so isfinite is what turns it away.
bool positiveSize(platform::Vec2 size) {
    return size.x > 0.0f && size.y > 0.0f && std::isfinite(size.x) && std::isfinite(size.y);
}

}  // namespace

platform::Vec2 displaySize() {
    const platform::Device& device = platform::Device::current();
    return {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
}

std::optional<AspectRatios> aspectAgainst(const platform::CanvasScaler* scaler,
                                          std::string* problem) {
    auto fail = [problem](const char* why) -> std::optional<AspectRatios> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (!scaler)
        return fail("no canvas scaler");
    const platform::Vec2 reference = scaler->referenceResolution;
    if (!positiveSize(reference))
        return fail("the canvas scaler's reference resolution is not a positive size");
    const platform::Vec2 display = displaySize();
    if (!positiveSize(display))
        return fail("the display has no size");
    return AspectRatios{display.x / reference.x, display.y / reference.y};
}

}  // namespace keel
