#pragma once

#include <vector>

#include "platform/scene/math.h"

namespace keel::platform {

class Graphic;
class RectTransform;
class SceneObject;
class UiSystem;

// Maps a screen point (pixels, origin bottom-left) to the local space of the
// rectangle's object. A screen-space canvas, overlay or camera mode, covers
// the whole screen, so both modes map the same way; camera is the camera the
// caller sees the canvas with and may be none. False for an object under no
// canvas, under a world-space canvas (this platform models no projection) or
// below a transform scaled to zero.
bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const SceneObject* camera, Vec2& localPoint);
bool screenPointToLocalPoint(const SceneObject& object, Vec2 screenPoint, Vec2& localPoint);

// The graphics that a pointer at the screen point hits, topmost first: active
// and enabled raycast targets under an active screen-space canvas whose
// rectangle holds the point and whose masks do not clip it away. Higher
// canvas sorting orders lie above lower ones; within one order an object
// later in the hierarchy (depth first, children after their parent) lies
// above an earlier one.
std::vector<Graphic*> raycastAll(const UiSystem& ui, Vec2 screenPoint);

// The scene object of the topmost hit, or none.
SceneObject* raycastTop(const UiSystem& ui, Vec2 screenPoint);

}  // namespace keel::platform
