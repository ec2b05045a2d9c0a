/*
 * Finds the graphics under a screen point and converts screen points to an object's local space. A
 * point is first mapped into the root canvas, then carried down the parent chain, undoing one
 * transform at a time. raycastAll filters graphics by state, canvas, shape and clipping, then
 * sorts the hits front to back; raycastTop takes the first. Canvases that are not in screen space
 * yield no hits and no local points.
 */
#include "platform/ui/ui_raycast.h"

#include <algorithm>
#include <cstddef>

#include "platform/device/device.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/mask.h"
#include "platform/ui/ui_system.h"

namespace keel::platform {
namespace {

// v rotated by the inverse of q.
Vec3 rotateInverse(const Quat& q, Vec3 v) {
    // Rotation by the conjugate: v + 2w(u x v) + 2u x (u x v) with u = -q.xyz.
    const Vec3 u{-q.x, -q.y, -q.z};
    // t is 2(u x v) and c below is u x t, which gives the formula without building a matrix. It
    // holds for unit quaternions. For a quarter turn about z, (1, 0, 0) becomes (0, -1, 0).
    const Vec3 t{2.0f * (u.y * v.z - u.z * v.y), 2.0f * (u.z * v.x - u.x * v.z),
                 2.0f * (u.x * v.y - u.y * v.x)};
    const Vec3 c{u.y * t.z - u.z * t.y, u.z * t.x - u.x * t.z, u.x * t.y - u.y * t.x};
    return {v.x + q.w * t.x + c.x, v.y + q.w * t.y + c.y, v.z + q.w * t.z + c.z};
}

// A point of the parent's space in the child's local space.
bool intoChild(const Transform& child, Vec2& point) {
    // Position, rotation and scale are undone in that order, the reverse of how they place a
    // child. With position (10, 0), scale 2 and no rotation, (14, 6) becomes (2, 3).
    Vec3 p = rotateInverse(child.localRotation, Vec3{point.x - child.localPosition.x,
                                                     point.y - child.localPosition.y, 0.0f});
    // A zero scale cannot be divided out; the point is left as it was and the conversion fails.
    if (child.localScale.x == 0.0f || child.localScale.y == 0.0f)
        return false;
    point = {p.x / child.localScale.x, p.y / child.localScale.y};
    return true;
}

// The screen point in the root canvas's rectangle (pivot in the middle).
bool intoRootCanvas(const Canvas& root, Vec2 screenPoint, Vec2& point) {
    if (!root.isScreenSpace())
        return false;
    const Device& device = Device::current();
    const float scale = root.scaleFactor();
    // On a 1920 x 1080 screen with scale 2, (1160, 740) becomes (100, 100).
    point = {(screenPoint.x - static_cast<float>(device.screenWidth) * 0.5f) / scale,
             (screenPoint.y - static_cast<float>(device.screenHeight) * 0.5f) / scale};
    return true;
}

bool toLocal(const SceneObject& object, Canvas& root, Vec2 screenPoint, Vec2& localPoint) {
    Vec2 point;
    if (!intoRootCanvas(root, screenPoint, point))
        return false;
    // The chain below the root canvas's object, innermost first.
    const SceneObject* rootObject = &root.sceneObject();
    std::vector<const SceneObject*> chain;
    // The root's own transform is left out because intoRootCanvas has already accounted for it.
    // For the root object itself the chain is empty and the canvas point is the answer.
    for (const SceneObject* node = &object; node && node != rootObject; node = node->parent())
        chain.push_back(node);
    // Walked in reverse, outermost first, since each step needs the point in its parent's space.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!intoChild((*it)->transform(), point))
            return false;
    localPoint = point;
    return true;
}

Canvas* rootCanvasOf(const SceneObject& object) {
    Canvas* nearest = Canvas::nearest(object);
    return nearest ? nearest->rootCanvas() : nullptr;
}

bool clippedAway(const MaskableGraphic& graphic, Canvas& root, Vec2 screenPoint) {
    if (!graphic.maskable)
        return false;
    // The walk starts at the graphic's own object and includes the root canvas's object, so
    // clippers on either count.
    for (SceneObject* node = &graphic.sceneObject(); node; node = node->parent()) {
        for (const auto& c : node->components()) {
            auto* clipper = dynamic_cast<RaycastClipper*>(c.get());
            if (!clipper || !c->isActiveAndEnabled())
                continue;
            Vec2 local;
            // One clipper that excludes the point is enough, and a clipper the point cannot be
            // mapped into counts as excluding it.
            if (!toLocal(*node, root, screenPoint, local) || !clipper->insideClip(local))
                return true;
        }
        if (node == &root.sceneObject())
            break;
    }
    return false;
}

// Sibling indices from the world's root down to the object.
std::vector<std::size_t> hierarchyPath(const SceneObject& object,
                                       const std::vector<SceneObject*>& roots) {
    // The third child of the second root gets {1, 2}.
    std::vector<std::size_t> path;
    const SceneObject* node = &object;
    for (; node->parent(); node = node->parent()) {
        const auto& siblings = node->parent()->children();
        path.push_back(static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), node) -
                                                siblings.begin()));
    }
    path.push_back(
        static_cast<std::size_t>(std::find(roots.begin(), roots.end(), node) - roots.begin()));
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

// localPoint is written only on success, so callers must check the result before using it.
bool screenPointToLocalPoint(const SceneObject& object, Vec2 screenPoint, Vec2& localPoint) {
    Canvas* root = rootCanvasOf(object);
    return root && toLocal(object, *root, screenPoint, localPoint);
}

bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const SceneObject* camera, Vec2& localPoint) {
    (void)camera;
    return screenPointToLocalPoint(rect.sceneObject(), screenPoint, localPoint);
}

std::vector<Graphic*> raycastAll(const UiSystem& ui, Vec2 screenPoint) {
    struct Hit {
        Graphic* graphic;
        int sortingOrder;
        std::vector<std::size_t> path;
    };
    std::vector<Hit> hits;
    std::vector<SceneObject*> roots;
    for (const Handle<Graphic>& handle : ui.graphics()) {
        Graphic* graphic = handle.get();
        if (!graphic || !graphic->raycastTarget || !graphic->isActiveAndEnabled() ||
            graphic->isDestroying())
            continue;
        Canvas* root = rootCanvasOf(graphic->sceneObject());
        if (!root || !root->isActiveAndEnabled() || !root->isScreenSpace())
            continue;
        Vec2 local;
        if (!toLocal(graphic->sceneObject(), *root, screenPoint, local) ||
            !graphic->raycastLocationValid(local))
            continue;
        if (auto* maskable = dynamic_cast<MaskableGraphic*>(graphic);
            maskable && clippedAway(*maskable, *root, screenPoint))
            continue;
        // The roots are fetched on the first hit and reused, so a point that hits nothing does not
        // ask for them.
        if (roots.empty())
            roots = ui.world().roots();
        hits.push_back({graphic, root->sortingOrder, hierarchyPath(graphic->sceneObject(), roots)});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder > b.sortingOrder;
        // Paths compare index by index, and later siblings come first. A child's path extends its
        // parent's and so ranks ahead of it: {0, 2}, then {0, 1, 5}, then {0, 1}. Graphics with
        // equal keys keep the order of ui.graphics(), thanks to the stable sort.
        return a.path > b.path;
    });
    std::vector<Graphic*> out;
    out.reserve(hits.size());
    for (const Hit& h : hits)
        out.push_back(h.graphic);
    return out;
}

SceneObject* raycastTop(const UiSystem& ui, Vec2 screenPoint) {
    std::vector<Graphic*> hits = raycastAll(ui, screenPoint);
    return hits.empty() ? nullptr : &hits.front()->sceneObject();
}

}  // namespace keel::platform
