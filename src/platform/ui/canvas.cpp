#include "platform/ui/canvas.h"

#include "platform/device/device.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_system.h"

namespace keel::platform {

Canvas* Canvas::nearest(const SceneObject& object) {
    return object.getComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (SceneObject* p = sceneObject().parent(); p; p = p->parent())
        if (Canvas* c = p->getComponent<Canvas>())
            root = c;
    return root;
}

bool Canvas::isRootCanvas() const {
    for (SceneObject* p = sceneObject().parent(); p; p = p->parent())
        if (p->getComponent<Canvas>())
            return false;
    return true;
}

void Canvas::setScaleFactor(float factor) {
    if (!(factor > 0.0f))
        factor = 1.0f;
    scaleFactor_ = factor;
    refreshArea();
}

SceneObject* Canvas::camera() const {
    if (renderMode == CanvasRenderMode::ScreenSpaceOverlay)
        return nullptr;
    return worldCamera.get();
}

void Canvas::OnEnable() {
    UiSystem::of(world()).addCanvas(*this);
    refreshArea();
}

void Canvas::OnDisable() {
    if (UiSystem* ui = UiSystem::find(world()))
        ui->removeCanvas(*this);
}

void Canvas::OnDestroy() {
    if (UiSystem* ui = UiSystem::find(world()))
        ui->removeCanvas(*this);
}

void Canvas::Awake() {
    if (!RectTransform::of(sceneObject()))
        sceneObject().addComponent<RectTransform>();
    refreshArea();
}

void Canvas::refreshArea() {
    RectTransform* rect = RectTransform::of(sceneObject());
    if (!rect || !isRootCanvas() || renderMode == CanvasRenderMode::WorldSpace)
        return;
    const Device& device = Device::current();
    float width = static_cast<float>(device.screenWidth) / scaleFactor_;
    float height = static_cast<float>(device.screenHeight) / scaleFactor_;
    // A screen-space root fills the screen: anchors spread, no size delta.
    Rect area{0.0f, 0.0f, width, height};
    if (!(rect->rect().width == width && rect->rect().height == height)) {
        rect->setAnchorMin({0.0f, 0.0f});
        rect->setAnchorMax({1.0f, 1.0f});
        rect->setSizeDelta({0.0f, 0.0f});
        rect->setAnchoredPosition({0.0f, 0.0f});
        rect->setPivot({0.5f, 0.5f});
        rect->setRootArea(area);
    }
    Vec3& scale = sceneObject().transform().localScale;
    scale = {scaleFactor_, scaleFactor_, scaleFactor_};
}

}  // namespace keel::platform
