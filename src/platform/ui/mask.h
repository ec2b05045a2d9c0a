#pragma once

#include "platform/scene/component.h"
#include "platform/ui/graphic.h"

namespace keel::platform {

// A graphic that masks on its ancestors can clip: pointers outside a mask's
// rectangle do not hit it while maskable is on.
class MaskableGraphic : public Graphic {
public:
    std::string typeName() const override { return "MaskableGraphic"; }
    bool maskable = true;
};

// Clips the maskable graphics below its object to its rectangle.
struct RaycastClipper {
    virtual ~RaycastClipper() = default;
    // Whether a point of the clipper's local space lies inside the clip.
    virtual bool insideClip(Vec2 localPoint) const = 0;
};

// A mask shaped by the graphic on its own object (here: that graphic's
// rectangle); without a graphic it lets no pointer through. showMaskGraphic
// says whether that graphic is drawn too; it is kept for scenes and scripts,
// and the graphic's mesh is filled either way.
class Mask : public Component, public RaycastClipper {
public:
    std::string typeName() const override { return "Mask"; }
    bool showMaskGraphic = true;
    bool insideClip(Vec2 localPoint) const override;
};

// A mask by the object's rectangle alone, with no graphic.
class RectMask2D : public Component, public RaycastClipper {
public:
    std::string typeName() const override { return "RectMask2D"; }
    bool insideClip(Vec2 localPoint) const override;
};

}  // namespace keel::platform
