#pragma once

namespace keel::platform {

class ClassRegistry;

// The UI graphic classes that framework classes name as their registered
// base (a widget that is a maskable UI graphic): Graphic and MaskableGraphic,
// not globals themselves. A VM that registers such a framework class runs
// this first; the Engine.UI module registers them itself when nothing did,
// and exposes them as Engine.UI.Graphic and Engine.UI.MaskableGraphic.
void registerUiBaseClasses(ClassRegistry& registry);

// The UI tables of the Engine module (after the rest of it):
//   Engine.EventSystems: EventSystem (current, currentSelectedGameObject,
//     SetSelectedGameObject, pixelDragThreshold), BaseEventData (selectedObject,
//     used, Use), PointerEventData (position, delta, pressPosition, pointerId,
//     clickCount, clickTime, dragging, eligibleForClick, pointerEnter,
//     pointerPress, rawPointerPress, pointerDrag);
//   Engine.UI: Graphic, MaskableGraphic, Text, Image, RawImage, Mask,
//     RectMask2D, Selectable, Button, Toggle, ToggleGroup, Slider, InputField,
//     CanvasScaler, and the control events ButtonClickedEvent, ToggleEvent,
//     SliderEvent, InputFieldChangeEvent, InputFieldSubmitEvent (New,
//     AddListener(fn), RemoveListener(fn), RemoveAllListeners, Invoke,
//     listenerCount);
//   Engine.RectTransform, Engine.RectTransformUtility, Engine.Canvas.
// A Lua function added as a listener is called with the event's value and
// skipped once its VM is gone; its errors are logged.
void registerEngineUi(ClassRegistry& registry);

}  // namespace keel::platform
