#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/render_texture.h"
#include "platform/scene/component.h"

namespace keel::platform {

// A component that post-processes its camera's image: after the camera has
// rendered, it gets the rendered image (source) and the image to fill
// (destination).
struct RenderImageReceiver {
    virtual ~RenderImageReceiver() = default;
    virtual void OnRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
};

// A camera. Each frame, after the late step, an active and enabled camera
// renders: it fills an image with its background colour and then with what
// the scene draws (a drawing hook, for tests), passes it through the
// post-render receivers on its own scene object in component order (each
// one's destination is the next one's source; without receivers the image is
// copied through), and leaves the result in its target texture, or in its
// screen image when it has none.
class Camera : public Component {
public:
    Camera();
    ~Camera() override;
    std::string typeName() const override { return "Camera"; }

    std::uint32_t backgroundColor = 0x000000ffu;
    // What the scene draws over the background (none: the background only).
    std::function<void(RenderTexture&)> drawScene;

    // The image that receives the result; none: the screen image.
    Handle<RenderTexture> targetTexture;
    // Renders now (the frame does it once after the late step).
    void render();
    int renderCount() const { return renders_; }
    // The last result when the camera has no target texture.
    const RenderTexture& screenImage() const { return *screen_; }

    // Width and height of the images the camera renders (the target's size
    // when it has one). Throws std::invalid_argument outside
    // 1..RenderTexture::kMaxSide.
    void setPixelSize(int width, int height);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    RenderTexture& output();

    int width_ = 64;
    int height_ = 64;
    std::unique_ptr<RenderTexture> rendered_;
    std::unique_ptr<RenderTexture> spare_;
    std::unique_ptr<RenderTexture> screen_;
    std::uint64_t hook_ = 0;
    int renders_ = 0;
};

}  // namespace keel::platform
