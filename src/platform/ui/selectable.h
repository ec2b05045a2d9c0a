#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"

namespace keel::platform {

// The base of the interactive controls: whether it may be used, and its
// state as the pointer and the selection move over it. A press selects it
// (the event system selects the nearest select receiver under a press).
class Selectable : public Component,
                   public PointerDownReceiver,
                   public PointerUpReceiver,
                   public PointerEnterReceiver,
                   public PointerExitReceiver,
                   public SelectReceiver,
                   public DeselectReceiver {
public:
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    std::string typeName() const override { return "Selectable"; }

    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    // Interactable, active and enabled.
    bool isInteractable() const;
    SelectionState currentSelectionState() const;

    // The graphic the control draws with (its look); may be none.
    Handle<Graphic> targetGraphic;

    // Makes this the current event system's selected object.
    void select();

    void OnPointerDown(PointerEventData* eventData) override;
    void OnPointerUp(PointerEventData* eventData) override;
    void OnPointerEnter(PointerEventData* eventData) override;
    void OnPointerExit(PointerEventData* eventData) override;
    void OnSelect(BaseEventData* eventData) override;
    void OnDeselect(BaseEventData* eventData) override;

    // A reference to another object of the scene, named by a path in the
    // control-target form (SceneRef::controlTarget: "", ".", "a/b" or
    // "/Name/a/b") that is resolved when the control wakes up (the whole
    // tree exists by then).
    // bind receives the object, or none (with an error line naming what).
    using Bind = std::function<void(Selectable&, SceneObject*)>;
    void resolveLater(std::string what, std::string path, Bind bind);

protected:
    void Awake() override;
    void OnDisable() override;

private:
    struct Pending {
        std::string what;
        std::string path;
        Bind bind;
    };
    std::vector<Pending> pending_;
    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
};

}  // namespace keel::platform
