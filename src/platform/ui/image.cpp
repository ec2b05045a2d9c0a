/*
 * Fills the single quad of the two image kinds and sizes their rectangles to the picture. Image
 * can shrink its quad to the sprite's aspect, while RawImage covers the whole rectangle and picks
 * a part of the texture by uvRect_.
 */
#include "platform/ui/image.h"

#include <utility>

#include "platform/bundle/asset.h"

namespace keel::platform {
namespace {

void addQuad(MeshBuilder& mesh, Rect r, Color32 c, Rect uv) {
    const UIVertex quad[4] = {
        {{r.x, r.y, 0}, c, {uv.x, uv.y}},
        {{r.x, r.yMax(), 0}, c, {uv.x, uv.yMax()}},
        {{r.xMax(), r.yMax(), 0}, c, {uv.xMax(), uv.yMax()}},
        {{r.xMax(), r.y, 0}, c, {uv.xMax(), uv.y}},
    };
    mesh.addQuad(quad);
}

void sizeTo(RectTransform* rt, Vec2 size) {
    // A graphic without a rectangle is left as it is.
    if (!rt)
        return;
    rt->setSizeWithCurrentAnchors(0, size.x);
    rt->setSizeWithCurrentAnchors(1, size.y);
}

}  // namespace

void Image::setSprite(Handle<Object> picture) {
    sprite = std::move(picture);
    setVerticesDirty();
}

Vec2 Image::spriteSize() const {
    const auto picture = sprite.as<SpriteAsset>();
    return picture ? Vec2{picture->rect().width, picture->rect().height} : Vec2{};
}

void Image::setNativeSize() {
    sizeTo(rectTransform(), spriteSize());
}

void Image::OnPopulateMesh(MeshBuilder& mesh) {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    const Vec2 size = spriteSize();
    // The size tests keep zero out of both divisions below; without a sprite the quad simply fills
    // the rectangle.
    if (preserveAspect && size.x > 0.0f && size.y > 0.0f && r.width > 0.0f && r.height > 0.0f) {
        const float aspect = size.x / size.y;
        // A 100 x 50 sprite has aspect 2. In a 300 x 100 rectangle the quad becomes 200 wide,
        // moved right by 50; in a 100 x 100 one it becomes 50 high, moved up by 25.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
        } else {
            const float h = r.width / aspect;
            r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
        }
    }
    addQuad(mesh, r, Color32::from(color()), {0.0f, 0.0f, 1.0f, 1.0f});
}

void RawImage::setTexture(Handle<Object> texture) {
    texture_ = std::move(texture);
    setVerticesDirty();
}

void RawImage::setUvRect(Rect uv) {
    uvRect_ = uv;
    // The texture coordinates are stored in the vertices, so a new part shows only after a refill.
    setVerticesDirty();
}

Vec2 RawImage::textureSize() const {
    const auto texture = texture_.as<TextureAsset>();
    return texture
               ? Vec2{static_cast<float>(texture->width()), static_cast<float>(texture->height())}
               : Vec2{};
}

void RawImage::setNativeSize() {
    // The preferred size includes uvRect_: a 256 pixel wide texture shown at uv width 0.5 gives a
    // width of 128.
    sizeTo(rectTransform(), {preferredWidth(), preferredHeight()});
}

void RawImage::OnPopulateMesh(MeshBuilder& mesh) {
    RectTransform* rt = rectTransform();
    addQuad(mesh, rt ? rt->rect() : Rect{}, Color32::from(color()), uvRect_);
}

}  // namespace keel::platform
