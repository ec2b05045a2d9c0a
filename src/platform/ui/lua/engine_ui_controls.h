#pragma once

namespace keel::platform {

class ClassRegistry;

// The Engine.UI controls (Selectable, Button, Toggle, ToggleGroup, Slider,
// InputField) and their events, for registerEngineUi; in a file of their own,
// since their bindings are the most to compile.
void registerUiControls(ClassRegistry& registry);

}  // namespace keel::platform
