/*
 * Renders a camera's image and runs it through the image receivers on the camera's scene object.
 * Awake hooks this into the frame and OnDestroy takes the hook out again. render draws into a
 * private image first, and the output, a target texture or the screen image, is written by the
 * last receiver or by a plain copy.
 */
#include "platform/render/camera.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

// Keeps the texture while its size fits; otherwise a new one replaces it, and pointers to the old
// one become invalid.
void resize(std::unique_ptr<RenderTexture>& texture, int width, int height) {
    if (!texture || texture->width() != width || texture->height() != height)
        texture = std::make_unique<RenderTexture>(width, height);
}

}  // namespace

Camera::Camera() {
    resize(rendered_, width_, height_);
    resize(screen_, width_, height_);
}

Camera::~Camera() = default;

void Camera::setPixelSize(int width, int height) {
    if (width < 1 || height < 1 || width > RenderTexture::kMaxSide ||
        height > RenderTexture::kMaxSide)
        throw std::invalid_argument("camera size outside 1.." +
                                    std::to_string(RenderTexture::kMaxSide));
    // Only the numbers change here. The screen image takes the new size at the next render without
    // a target texture.
    width_ = width;
    height_ = height;
}

void Camera::Awake() {
    // The hook captures a handle instead of this, so a call after the camera is gone finds null
    // and does nothing.
    Handle<Camera> self(this);
    hook_ = world().addFrameHook(FramePhase::CanvasRebuild, [self] {
        if (Camera* camera = self.get();
            camera && camera->isActiveAndEnabled() && !camera->isDestroying())
            camera->render();
    });
}

void Camera::OnDestroy() {
    // Zero means that no hook was added.
    if (hook_ != 0)
        world().removeFrameHook(hook_);
    hook_ = 0;
}

RenderTexture& Camera::output() {
    if (RenderTexture* target = targetTexture.get())
        return *target;
    resize(screen_, width_, height_);
    return *screen_;
}

void Camera::render() {
    RenderTexture& out = output();
    // The output decides the working size: with a 128 by 32 target, the camera's own pixel size is
    // not used.
    resize(rendered_, out.width(), out.height());
    rendered_->fill(backgroundColor);
    if (drawScene)
        drawScene(*rendered_);
    ++renders_;

    std::vector<Handle<Component>> receivers;
    for (const auto& component : sceneObject().components()) {
        if (component->isActiveAndEnabled() && !component->isDestroying() &&
            dynamic_cast<RenderImageReceiver*>(component.get()))
            receivers.emplace_back(component.get());
    }
    if (receivers.empty()) {
        blit(*rendered_, out);
        return;
    }
    // Each receiver's destination is the next one's source; the last one
    // fills the output.
    RenderTexture* source = rendered_.get();
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        RenderTexture* destination = &out;
        if (i + 1 < receivers.size()) {
            // The spare is the working image that is not the source, so a receiver never reads and
            // writes the same one. Three receivers go rendered_ to spare_, spare_ to rendered_,
            // then rendered_ to out.
            std::unique_ptr<RenderTexture>& spare = source == rendered_.get() ? spare_ : rendered_;
            resize(spare, out.width(), out.height());
            destination = spare.get();
        }
        if (auto* receiver = dynamic_cast<RenderImageReceiver*>(receivers[i].get()))
            receiver->OnRenderImage(*source, *destination);
        else
            blit(*source, *destination);  // a receiver gone meanwhile: copied through
        source = destination;
    }
}

}  // namespace keel::platform
