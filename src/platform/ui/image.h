#pragma once

#include "platform/scene/object.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/mask.h"

namespace keel::platform {

// A UI image showing a picture (a sprite asset, or none). With
// preserveAspect the quad keeps the sprite's aspect inside the rectangle,
// centred. Preferred size: the sprite's rectangle.
class Image : public MaskableGraphic, public LayoutElement {
public:
    std::string typeName() const override { return "Image"; }

    // May be written directly (the mesh then follows at its next fill);
    // setSprite marks the mesh for filling.
    Handle<Object> sprite;
    void setSprite(Handle<Object> picture);
    bool preserveAspect = false;

    // The sprite's width and height, or (0, 0).
    Vec2 spriteSize() const;
    // Sizes the rectangle to the sprite.
    void setNativeSize();

    float preferredWidth() const override { return spriteSize().x; }
    float preferredHeight() const override { return spriteSize().y; }

protected:
    void OnPopulateMesh(MeshBuilder& mesh) override;
};

// A UI image showing a whole texture (or its part uvRect, in texture
// coordinates). Preferred size: the texture's size times the uvRect's.
class RawImage : public MaskableGraphic, public LayoutElement {
public:
    std::string typeName() const override { return "RawImage"; }

    Handle<Object> texture() const { return texture_; }
    void setTexture(Handle<Object> texture);
    Rect uvRect() const { return uvRect_; }
    void setUvRect(Rect uv);

    // The texture's width and height in pixels, or (0, 0).
    Vec2 textureSize() const;
    void setNativeSize();

    Handle<Object> mainTexture() const override { return texture_; }
    float preferredWidth() const override { return textureSize().x * uvRect_.width; }
    float preferredHeight() const override { return textureSize().y * uvRect_.height; }

protected:
    void OnPopulateMesh(MeshBuilder& mesh) override;

private:
    Handle<Object> texture_;
    Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace keel::platform
