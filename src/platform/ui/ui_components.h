#pragma once

namespace keel::platform {

class ComponentRegistry;

// Registers the UI layer's component types for scenes and templates, with
// their fields:
//   RectTransform  anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition ([x, y]);
//                  the object's "position", when off the origin, places it instead
//   Canvas         renderMode (0 overlay, 1 camera, 2 world), sortingOrder, planeDistance
//   CanvasScaler   uiScaleMode (0 constant pixels, 1 with screen size, 2 physical),
//                  scaleFactor, referenceResolution ([w, h]), screenMatchMode
//                  (0 match, 1 expand, 2 shrink), matchWidthOrHeight
//   EventSystem    pixelDragThreshold
//   Graphic kinds  color ([r, g, b, a] from 0 to 1, a optional), raycastTarget, and
//                  maskable for the maskable ones
//   Image          sprite (asset name in the scene's bundle), preserveAspect
//   RawImage       texture (asset name in the scene's bundle), uvRect ([x, y, w, h])
//   Text           text, font (a built-in font's name), fontSize, fontStyle (0..3),
//                  alignment (0..8), lineSpacing, supportRichText,
//                  horizontalOverflow (0 wrap, 1 overflow), verticalOverflow
//                  (0 truncate, 1 overflow)
//   Mask           showMaskGraphic;  RectMask2D
//   controls       interactable, targetGraphic (a path, see Selectable::resolveLater)
//   Toggle         isOn, graphic, group (paths);  ToggleGroup  allowSwitchOff
//   Slider         minValue, maxValue, wholeNumbers, value, direction (0..3),
//                  fillRect, handleRect (paths)
//   InputField     text, characterLimit, textComponent, placeholder (paths)
//   Button         (the control fields)
// A field of the wrong type or out of range is an error line and is skipped.
void registerUiComponents(ComponentRegistry& registry);

}  // namespace keel::platform
