/*
 * Keeps the flags behind a control's state and works the state out on demand. The event handlers
 * just set or clear flags, several of which may hold at once, and currentSelectionState ranks
 * them. References queued with resolveLater are looked up and bound in Awake.
 */
#include "platform/ui/selectable.h"

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_ref.h"
#include "platform/ui/event_system.h"

namespace keel::platform {

void Selectable::resolveLater(std::string what, std::string path, Bind bind) {
    pending_.push_back({std::move(what), std::move(path), std::move(bind)});
}

void Selectable::Awake() {
    // Swapped out first, so a bind that calls resolveLater does not grow the list being walked.
    std::vector<Pending> pending;
    pending.swap(pending_);
    for (Pending& p : pending) {
        SceneObject* found = SceneRef::controlTarget(p.path).resolve(sceneObject());
        if (!found)
            logError(p.what + ": no object at '" + logValue(p.path) + "'");
        p.bind(*this, found);
    }
}

bool Selectable::isInteractable() const {
    return interactable_ && isActiveAndEnabled();
}

// The order of the tests is the ranking: a selected control under the pointer reports Selected,
// not Highlighted.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!isInteractable())
        return SelectionState::Disabled;
    if (pointerDown_)
        return SelectionState::Pressed;
    if (selected_)
        return SelectionState::Selected;
    if (pointerInside_)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::select() {
    if (EventSystem* events = EventSystem::current(); events && !events->alreadySelecting())
        events->setSelectedGameObject(&sceneObject());
}

void Selectable::OnPointerDown(PointerEventData*) {
    pointerDown_ = true;
}
void Selectable::OnPointerUp(PointerEventData*) {
    pointerDown_ = false;
}
void Selectable::OnPointerEnter(PointerEventData*) {
    pointerInside_ = true;
}
void Selectable::OnPointerExit(PointerEventData*) {
    pointerInside_ = false;
}
void Selectable::OnSelect(BaseEventData*) {
    selected_ = true;
}
void Selectable::OnDeselect(BaseEventData*) {
    selected_ = false;
}

// Without this, a control disabled while held down would still report Pressed when enabled again.
void Selectable::OnDisable() {
    pointerDown_ = pointerInside_ = selected_ = false;
}

}  // namespace keel::platform
