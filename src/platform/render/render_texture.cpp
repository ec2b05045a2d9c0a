/*
 * Sizes and fills a render texture's pixel buffer and copies one texture onto another, pixel by
 * pixel.
 */
#include "platform/render/render_texture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace keel::platform {

RenderTexture::RenderTexture(int width, int height) : width_(width), height_(height) {
    // Checked before the buffer is sized, since a negative side cast to size_t would ask for an
    // enormous allocation.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        throw std::invalid_argument("render texture size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " is outside 1.." +
                                    std::to_string(kMaxSide));
    }
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

void RenderTexture::fill(std::uint32_t rgba) {
    std::fill(pixels_.begin(), pixels_.end(), rgba);
}

void blit(const RenderTexture& source, RenderTexture& destination) {
    if (&source == &destination)
        return;
    if (source.width() == destination.width() && source.height() == destination.height()) {
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x)
                destination.setPixel(x, y, source.pixel(x, y));
        }
        return;
    }
    // Each destination pixel reads one source pixel, rounding down: from height 4 to height 2,
    // rows 0 and 1 read source rows 0 and 2. As y stays below the destination's height, sy stays
    // below the source's, which matters because pixel() does not check its indexes.
    for (int y = 0; y < destination.height(); ++y) {
        const int sy =
            static_cast<int>(static_cast<long long>(y) * source.height() / destination.height());
        for (int x = 0; x < destination.width(); ++x) {
            const int sx =
                static_cast<int>(static_cast<long long>(x) * source.width() / destination.width());
            destination.setPixel(x, y, source.pixel(sx, sy));
        }
    }
}

}  // namespace keel::platform
