#pragma once

#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace keel::platform {

class SceneObject;

// The record every UI event carries. An engine object, so that scripts that
// receive one hold a handle that reads as none once the event system drops it.
class BaseEventData : public Object {
public:
    // A receiver that marks the event used stops it from bubbling further.
    void use() { used_ = true; }
    bool used() const { return used_; }
    void reset() { used_ = false; }

    Handle<SceneObject> selectedObject;

private:
    bool used_ = false;
};

// A pointer event: where the pointer is, where it was pressed, and the
// objects that the event system tracks for it.
class PointerEventData : public BaseEventData {
public:
    int pointerId = 0;
    Vec2 position;
    Vec2 delta;
    Vec2 pressPosition;
    bool dragging = false;
    int clickCount = 0;
    double clickTime = 0.0;

    Handle<SceneObject> pointerEnter;     // the object the pointer is over
    Handle<SceneObject> pointerPress;     // the receiver of the press
    Handle<SceneObject> rawPointerPress;  // the object hit by the press
    Handle<SceneObject> pointerDrag;      // the receiver of the drag
    Handle<SceneObject> lastPress;        // the receiver of the previous press
    // Whether the release of the current press may still count as a click.
    bool eligibleForClick = false;
    // Whether the pointer's button is held.
    bool pressed = false;
};

// One pointer input as the platform (or a scripted feed) gives it: a press,
// a move or a release at a screen position in pixels, origin bottom-left.
struct PointerInput {
    enum class Type { Down, Move, Up };
    Type type = Type::Move;
    Vec2 position;
    int pointerId = 0;
};

// The eleven event receivers. A component implements the ones it handles;
// the event system finds them on the hit object or its nearest ancestor.
struct PointerEnterReceiver {
    virtual ~PointerEnterReceiver() = default;
    virtual void OnPointerEnter(PointerEventData* eventData) = 0;
};
struct PointerExitReceiver {
    virtual ~PointerExitReceiver() = default;
    virtual void OnPointerExit(PointerEventData* eventData) = 0;
};
struct PointerDownReceiver {
    virtual ~PointerDownReceiver() = default;
    virtual void OnPointerDown(PointerEventData* eventData) = 0;
};
struct PointerUpReceiver {
    virtual ~PointerUpReceiver() = default;
    virtual void OnPointerUp(PointerEventData* eventData) = 0;
};
struct PointerClickReceiver {
    virtual ~PointerClickReceiver() = default;
    virtual void OnPointerClick(PointerEventData* eventData) = 0;
};
struct BeginDragReceiver {
    virtual ~BeginDragReceiver() = default;
    virtual void OnBeginDrag(PointerEventData* eventData) = 0;
};
struct DragReceiver {
    virtual ~DragReceiver() = default;
    virtual void OnDrag(PointerEventData* eventData) = 0;
};
struct EndDragReceiver {
    virtual ~EndDragReceiver() = default;
    virtual void OnEndDrag(PointerEventData* eventData) = 0;
};
struct DropReceiver {
    virtual ~DropReceiver() = default;
    virtual void OnDrop(PointerEventData* eventData) = 0;
};
struct UpdateSelectedReceiver {
    virtual ~UpdateSelectedReceiver() = default;
    virtual void OnUpdateSelected(BaseEventData* eventData) = 0;
};
struct SelectReceiver {
    virtual ~SelectReceiver() = default;
    virtual void OnSelect(BaseEventData* eventData) = 0;
};

// Told when the object stops being the selected one (controls use it; it is
// not one of the eleven receivers that scripts forward).
struct DeselectReceiver {
    virtual ~DeselectReceiver() = default;
    virtual void OnDeselect(BaseEventData* eventData) = 0;
};

}  // namespace keel::platform
