#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/ui/mesh_builder.h"

namespace keel::platform {

class ComponentRegistry;
class Graphic;

// A mesh modifier as a component: it changes the mesh of the graphic on its
// scene object after the graphic filled it. Enabling or disabling one, or
// changing its settings, marks that graphic's mesh for rebuilding.
class BaseMeshEffect : public Component, public MeshModifier {
public:
    std::string typeName() const override { return "BaseMeshEffect"; }
    // The graphic on the same scene object, or none.
    Graphic* graphic() const;

protected:
    void OnEnable() override { markGraphicDirty(); }
    void OnDisable() override { markGraphicDirty(); }
    void markGraphicDirty() const;
};

// Draws copies of the graphic's mesh under it, each moved by an offset and in
// the effect colour (its alpha times the vertex's when useGraphicAlpha). The
// mesh comes back as a triangle stream: the copies first, then the graphic.
// A shadow makes one copy, moved by the effect distance.
class Shadow : public BaseMeshEffect {
public:
    std::string typeName() const override { return "Shadow"; }

    void ModifyMesh(MeshBuilder& mesh) override;

    Color effectColor() const { return effectColor_; }
    void setEffectColor(const Color& color);
    Vec2 effectDistance() const { return effectDistance_; }
    void setEffectDistance(Vec2 distance);
    bool useGraphicAlpha() const { return useGraphicAlpha_; }
    void setUseGraphicAlpha(bool use);

protected:
    // The offsets of the copies.
    virtual std::vector<Vec2> offsets() const { return {effectDistance_}; }

private:
    Color effectColor_{0, 0, 0, 0.5f};
    Vec2 effectDistance_{1, -1};
    bool useGraphicAlpha_ = true;
};

// A shadow in four directions: copies moved by (±x, ±y) of the distance.
class Outline : public Shadow {
public:
    std::string typeName() const override { return "Outline"; }

protected:
    std::vector<Vec2> offsets() const override;
};

// Adds Shadow and Outline to the scene component types.
void registerMeshEffectComponents(ComponentRegistry& registry);

}  // namespace keel::platform
