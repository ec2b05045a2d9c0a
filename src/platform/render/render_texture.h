#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/object.h"

namespace keel::platform {

// An image that cameras render into: width x height RGBA pixels (one 32-bit
// value each, row by row). An engine object, so scripts that hold one see it
// as none once it is gone.
class RenderTexture : public Object {
public:
    static constexpr int kMaxSide = 8192;

    // Throws std::invalid_argument for a side outside 1..kMaxSide.
    RenderTexture(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t pixel(int x, int y) const { return pixels_[index(x, y)]; }
    void setPixel(int x, int y, std::uint32_t rgba) { pixels_[index(x, y)] = rgba; }
    void fill(std::uint32_t rgba);
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

// The engine's full-screen copy: fills destination with source, scaled to
// destination's size (nearest pixel).
void blit(const RenderTexture& source, RenderTexture& destination);

}  // namespace keel::platform
