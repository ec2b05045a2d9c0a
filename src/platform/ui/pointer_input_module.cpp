/*
 * Turns one pointer sample at a time into event calls on scene objects. process raycasts the
 * position, has moveTo bring the hover chain and a running drag up to date, then hands a down or
 * up to press or release. What links one sample to the next is the PointerEventData of each
 * pointer id: press fills in the press and drag objects, dragStep may drop the press, and release
 * reads and clears them. Handlers run in between, so the handles are read again after a call that
 * may have changed them.
 */
#include "platform/ui/pointer_input_module.h"

#include <algorithm>

#include "platform/scene/world.h"
#include "platform/ui/event_execution.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_raycast.h"
#include "platform/ui/ui_system.h"

namespace keel::platform {
namespace {

constexpr double kDoubleClickSeconds = 0.3;

bool contains(const std::vector<Handle<SceneObject>>& list, SceneObject* object) {
    return std::find(list.begin(), list.end(), Handle<SceneObject>(object)) != list.end();
}

float squaredDistance(Vec2 a, Vec2 b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// The record sits behind a unique_ptr, so its address stays the same when pointers_ grows.
PointerEventData* PointerInputModule::pointer(int pointerId) const {
    for (const Pointer& p : pointers_)
        if (p.data->pointerId == pointerId)
            return p.data.get();
    return nullptr;
}

PointerInputModule::Pointer& PointerInputModule::pointerFor(int pointerId) {
    for (Pointer& p : pointers_)
        if (p.data->pointerId == pointerId)
            return p;
    Pointer& p = pointers_.emplace_back();
    p.data = std::make_unique<PointerEventData>();
    p.data->pointerId = pointerId;
    return p;
}

void PointerInputModule::process(UiSystem& ui, const PointerInput& input) {
    // Only pointerFor adds pointers, so the reference holds through the events.
    Pointer& pointer = pointerFor(input.pointerId);
    // Taken once, before any handler runs, so hover, press and release of one sample agree on the
    // object.
    SceneObject* hit = raycastTop(ui, input.position);
    moveTo(pointer, hit, input.position);
    PointerEventData& data = *pointer.data;
    // A move ends here, and so does an up with no press under way: moveTo has done their work.
    if (input.type == PointerInput::Type::Down) {
        if (data.pressed)  // a second press without a release: release first
            release(data, hit);
        press(data, hit);
    } else if (input.type == PointerInput::Type::Up && data.pressed) {
        release(data, hit);
    }
}

void PointerInputModule::moveTo(Pointer& pointer, SceneObject* hit, Vec2 position) {
    PointerEventData& data = *pointer.data;
    data.delta = {position.x - data.position.x, position.y - data.position.y};
    data.position = position;
    data.reset();
    enterAndExit(pointer, hit);
    // An up sample passes here too, so a release at a new position can still deliver a drag step
    // before it ends.
    if (data.pressed)
        dragStep(data);
}

void PointerInputModule::enterAndExit(Pointer& pointer, SceneObject* target) {
    PointerEventData& data = *pointer.data;
    std::vector<Handle<SceneObject>> chain;
    for (SceneObject* node = target; node; node = node->parent())
        chain.emplace_back(node);
    if (chain == pointer.hovered)
        return;
    // The new chain is stored before any handler runs. Moving from A to its sibling B under P
    // exits A and enters B, while P, in both chains, hears nothing.
    const std::vector<Handle<SceneObject>> previous = std::move(pointer.hovered);
    pointer.hovered = chain;
    data.pointerEnter = target;
    for (const Handle<SceneObject>& old : previous)
        if (SceneObject* object = old.get(); object && !contains(chain, object))
            executeOn<PointerExitReceiver>(object, [&](auto& r) { r.OnPointerExit(&data); });
    for (const Handle<SceneObject>& now : chain)
        if (SceneObject* object = now.get(); object && !contains(previous, object))
            executeOn<PointerEnterReceiver>(object, [&](auto& r) { r.OnPointerEnter(&data); });
}

void PointerInputModule::dragStep(PointerEventData& data) {
    SceneObject* drag = data.pointerDrag.get();
    if (!drag)
        return;
    const bool moving = data.delta.x != 0.0f || data.delta.y != 0.0f;
    if (!data.dragging) {
        const float threshold = static_cast<float>(system_.pixelDragThreshold);
        // With a threshold of 10, a pointer (6, 7) from the press gives 85 < 100 and waits, while
        // (6, 8) gives 100 and begins the drag.
        if (!moving || squaredDistance(data.pressPosition, data.position) < threshold * threshold)
            return;
        executeOn<BeginDragReceiver>(drag, [&](auto& r) { r.OnBeginDrag(&data); });
        data.dragging = true;
    }
    // Later steps come through here again with an empty press, so the up is sent once. When press
    // and drag are the same object, the press stays and can still click.
    if (SceneObject* press = data.pointerPress.get(); press != data.pointerDrag.get()) {
        if (press)
            executeOn<PointerUpReceiver>(press, [&](auto& r) { r.OnPointerUp(&data); });
        data.eligibleForClick = false;
        data.pointerPress.reset();
        data.rawPointerPress.reset();
    }
    if (moving)
        executeOn<DragReceiver>(data.pointerDrag.get(), [&](auto& r) { r.OnDrag(&data); });
}

void PointerInputModule::press(PointerEventData& data, SceneObject* hit) {
    data.pressed = true;
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    data.pressPosition = data.position;
    data.rawPointerPress = hit;

    SceneObject* selectable = receiverObject<SelectReceiver>(hit);
    if (Handle<SceneObject>(selectable) != Handle<SceneObject>(system_.currentSelectedGameObject()))
        system_.setSelectedGameObject(selectable);

    SceneObject* pressed =
        executeHierarchy<PointerDownReceiver>(hit, [&](auto& r) { r.OnPointerDown(&data); });
    if (!pressed)
        pressed = receiverObject<PointerClickReceiver>(hit);

    const double now = system_.world().clock().unscaledTime;
    // Measured from press to press on the same object: presses at 1.0, 1.2 and 1.4 seconds count
    // 1, 2, 3, and one at 2.0 starts again at 1. OnPointerDown has already run and saw the
    // previous count.
    if (pressed && Handle<SceneObject>(pressed) == data.lastPress &&
        now - data.clickTime < kDoubleClickSeconds)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;

    data.pointerPress = pressed;
    data.pointerDrag = receiverObject<DragReceiver>(hit);
}

void PointerInputModule::release(PointerEventData& data, SceneObject* hit) {
    SceneObject* press = data.pointerPress.get();
    if (press)
        executeOn<PointerUpReceiver>(press, [&](auto& r) { r.OnPointerUp(&data); });
    // Read again because the up handler may have changed the press or destroyed its object.
    press = data.pointerPress.get();
    if (press && press == receiverObject<PointerClickReceiver>(hit) && data.eligibleForClick)
        executeOn<PointerClickReceiver>(press, [&](auto& r) { r.OnPointerClick(&data); });
    if (data.dragging && data.pointerDrag.get())
        executeHierarchy<DropReceiver>(hit, [&](auto& r) { r.OnDrop(&data); });
    if (data.dragging)
        if (SceneObject* drag = data.pointerDrag.get())
            executeOn<EndDragReceiver>(drag, [&](auto& r) { r.OnEndDrag(&data); });

    // Copied before the reset below, for the next press to compare with. A press that a drag took
    // away leaves this empty, so the next count is 1.
    data.lastPress = data.pointerPress;
    data.pressed = false;
    data.eligibleForClick = false;
    data.dragging = false;
    data.pointerPress.reset();
    data.rawPointerPress.reset();
    data.pointerDrag.reset();
}

}  // namespace keel::platform
