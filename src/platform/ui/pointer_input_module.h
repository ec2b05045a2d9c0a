#pragma once

#include <memory>
#include <vector>

#include "platform/ui/pointer_events.h"

namespace keel::platform {

class EventSystem;
class SceneObject;
class UiSystem;

// Turns pointer input into UI events, the way a touch screen or a mouse is
// read: every input first moves the pointer to its position (exits and
// enters, a drag step while pressed), then presses or releases.
//   press:   down on the nearest down receiver of the hit object or its
//            ancestors (the press falls to the nearest click receiver when
//            none takes it); the nearest select receiver becomes the
//            selected object (none clears the selection); the nearest drag
//            receiver is remembered;
//   move:    once the pointer has moved pixelDragThreshold pixels or more
//            from the press, begin drag on the drag receiver; from then on
//            a drag for every move, and a press received by another object
//            than the drag is released (up) and can no longer click;
//   release: up on the press receiver, then click when the release is over
//            that receiver and the press is still eligible, drop on the
//            nearest drop receiver under the pointer when dragging, and end
//            drag on the drag receiver.
class PointerInputModule {
public:
    explicit PointerInputModule(EventSystem& system) : system_(system) {}

    void process(UiSystem& ui, const PointerInput& input);
    // The record of a pointer, or none before its first input.
    PointerEventData* pointer(int pointerId) const;

private:
    struct Pointer {
        std::unique_ptr<PointerEventData> data;
        std::vector<Handle<SceneObject>> hovered;  // the entered objects, innermost first
    };

    Pointer& pointerFor(int pointerId);
    void moveTo(Pointer& pointer, SceneObject* hit, Vec2 position);
    void enterAndExit(Pointer& pointer, SceneObject* target);
    void dragStep(PointerEventData& data);
    void press(PointerEventData& data, SceneObject* hit);
    void release(PointerEventData& data, SceneObject* hit);

    EventSystem& system_;
    std::vector<Pointer> pointers_;
};

}  // namespace keel::platform
