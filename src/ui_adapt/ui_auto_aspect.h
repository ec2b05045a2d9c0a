#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/canvas_scaler.h"
#include "ui_adapt/scene_refs.h"

namespace keel {

// The root of screen adaptation, on the UI object under which the laid-out UI
// hangs. On its first frame, and after every change of the display
// resolution, it compares the display's aspect with its canvas scaler's
// reference resolution and shrinks its object uniformly in x and y when the
// display is relatively narrower; on a wider one the object keeps its base
// scale. Each such refresh adds one to m_refreshTimes, which the dependent
// scale components below it watch: the count is their only link to the root.
class UI_AutoAspect : public platform::Component {
public:
    std::string typeName() const override { return "UI_AutoAspect"; }
    // "canvasScaler": a reference (see scene_refs.h) to the object that
    // carries the canvas scaler.
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

    // The scaler whose reference resolution is used; when empty on the first
    // frame, looked up on the object and its parents.
    platform::Handle<platform::CanvasScaler> canvasScaler;
    // Refreshes so far; read by the dependents.
    std::uint32_t m_refreshTimes = 0;

    // The display size that the last refresh saw; 0 before the first.
    std::int32_t seenWidth() const { return sw; }
    std::int32_t seenHeight() const { return sh; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Resize();
    // Whether the scaler found on the first frame still lives; writes one
    // error line when it is gone (or unusable).
    bool scalerUsable();

    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    std::int32_t sw = 0, sh = 0;
    bool watching_ = false;
    bool scalerProblemShown_ = false;
    EngineObjectRef canvasScalerRef_;
};

}  // namespace keel
