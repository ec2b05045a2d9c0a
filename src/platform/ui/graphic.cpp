/*
 * Keeps a graphic registered with its world's UiSystem while it is enabled, and fills its mesh on
 * demand. Changes only set the dirty flag; rebuild() then runs OnPopulateMesh() and the mesh
 * modifiers.
 */
#include "platform/ui/graphic.h"

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace keel::platform {

void Graphic::setColor(const Color& c) {
    if (c == color_)
        return;
    color_ = c;
    setVerticesDirty();
}

Canvas* Graphic::canvas() const {
    return Canvas::nearest(sceneObject());
}

void Graphic::Awake() {
    if (!rectTransform())
        sceneObject().addComponent<RectTransform>();
}

void Graphic::OnEnable() {
    setVerticesDirty();
    UiSystem::of(world()).addGraphic(*this);
}

void Graphic::OnDisable() {
    // Uses find() and a null check, so a world without a UiSystem has nothing to remove from.
    if (UiSystem* ui = UiSystem::find(world()))
        ui->removeGraphic(*this);
}

void Graphic::OnDestroy() {
    if (UiSystem* ui = UiSystem::find(world()))
        ui->removeGraphic(*this);
}

bool Graphic::raycastLocationValid(Vec2 localPoint) const {
    RectTransform* rt = rectTransform();
    return rt && rt->rect().contains(localPoint);
}

void Graphic::rebuild() {
    // Cleared before the fill, so a setVerticesDirty() call made during it survives and leads to
    // another rebuild.
    dirty_ = false;
    ++rebuilds_;
    mesh_.clear();
    OnPopulateMesh(mesh_);
    // Modifiers run in component order, and each one gets the mesh as the previous one left it.
    for (const auto& c : sceneObject().components()) {
        auto* modifier = dynamic_cast<MeshModifier*>(c.get());
        if (modifier && c->enabled())
            modifier->ModifyMesh(mesh_);
    }
}

void Graphic::OnPopulateMesh(MeshBuilder& mesh) {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    Color32 c = Color32::from(color_);
    UIVertex quad[4] = {
        {{r.x, r.y, 0}, c, {0, 0}},
        {{r.x, r.yMax(), 0}, c, {0, 1}},
        {{r.xMax(), r.yMax(), 0}, c, {1, 1}},
        {{r.xMax(), r.y, 0}, c, {1, 0}},
    };
    mesh.addQuad(quad);
}

}  // namespace keel::platform
