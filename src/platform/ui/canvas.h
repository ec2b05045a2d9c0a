#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/rect_transform.h"

namespace keel::platform {

class SceneObject;

// How a canvas is placed: over the screen, in front of a camera, or in the world.
enum class CanvasRenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a UI: its rectangle covers the display, divided by the scale
// factor, in the two screen-space modes. A canvas below another canvas is
// nested and takes the root's placement.
class Canvas : public Component {
public:
    std::string typeName() const override { return "Canvas"; }

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    // The camera object of ScreenSpaceCamera mode; none draws like an overlay.
    Handle<SceneObject> worldCamera;
    float planeDistance = 100.0f;
    int sortingOrder = 0;

    float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float factor);

    // The nearest canvas at or above the object, or none.
    static Canvas* nearest(const SceneObject& object);
    // The outermost canvas at or above this one.
    Canvas* rootCanvas();
    bool isRootCanvas() const;

    // Lays the root's rectangle out for the current display and scale factor.
    void refreshArea();

    // Whether the canvas is laid over the screen (overlay, or camera mode).
    bool isScreenSpace() const { return renderMode != CanvasRenderMode::WorldSpace; }
    // The camera the canvas is drawn with: the world camera in camera mode,
    // none for an overlay (and for a camera-mode canvas without one).
    SceneObject* camera() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override { refreshArea(); }

private:
    float scaleFactor_ = 1.0f;
};

}  // namespace keel::platform
