#pragma once

#include "sound/ui_sound.h"

namespace keel {

// UISound's view of the UI layer: the Button and Toggle components on the
// scene object itself. Listeners go on the control's current event object
// and stay there for as long as that object lives.
class UILayerControlEvents final : public UIControlEvents {
public:
    bool listenToButtonClick(platform::SceneObject& object,
                             std::function<void()> listener) const override;
    bool listenToToggleChange(platform::SceneObject& object,
                              std::function<void(bool)> listener) const override;
};

}  // namespace keel
