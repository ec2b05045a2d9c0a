#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/ui/mesh_builder.h"
#include "platform/ui/rect_transform.h"

namespace keel::platform {

class Canvas;

// A UI element that draws: it fills its own mesh, in its rectangle, through a
// mesh builder, and the mesh modifiers on its scene object change it. The mesh
// is rebuilt in the canvas-rebuild phase of a frame when marked dirty.
class Graphic : public Component, public RectSizeReceiver {
public:
    std::string typeName() const override { return "Graphic"; }

    Color color() const { return color_; }
    void setColor(const Color& c);
    bool raycastTarget = true;

    // Marks the mesh for rebuilding at the next canvas rebuild.
    void setVerticesDirty() { dirty_ = true; }
    bool verticesDirty() const { return dirty_; }
    // Fills the mesh afresh and runs the modifiers, dirty or not.
    void rebuild();
    void rebuildIfDirty() {
        if (dirty_)
            rebuild();
    }
    const MeshBuilder& mesh() const { return mesh_; }
    std::uint64_t rebuildCount() const { return rebuilds_; }

    RectTransform* rectTransform() const { return RectTransform::of(sceneObject()); }
    Canvas* canvas() const;

    // The texture the mesh is drawn with (a texture asset), or none.
    virtual Handle<Object> mainTexture() const { return {}; }

    // Whether a pointer at this point of the graphic's local space may hit
    // it (inside its rectangle; masks may clip further).
    virtual bool raycastLocationValid(Vec2 localPoint) const;

    void OnRectTransformDimensionsChange() override { setVerticesDirty(); }

protected:
    // Default: one quad over the rectangle in the graphic's colour.
    virtual void OnPopulateMesh(MeshBuilder& mesh);
    // Subclasses that override these call the graphic's own first.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Color color_{};
    MeshBuilder mesh_;
    bool dirty_ = true;
    std::uint64_t rebuilds_ = 0;
};

}  // namespace keel::platform
