/*
 * Works out a component's state from its own flags and its owner's, and tells the World when a
 * change of the enabled flag takes effect.
 */
#include "platform/scene/component.h"

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel::platform {

// Needs an attached component, as owner_ starts out null.
World& Component::world() const {
    return owner_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

bool Component::isDestroying() const {
    return destroying_ || owner_->isDestroying();
}

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // The flag is already stored, so on an inactive object it changes without the World being
    // told.
    if (isDestroying() || !owner_->activeInHierarchy())
        return;
    if (enabled) {
        world().componentActivated(*this);
    } else {
        world().componentDisabled(*this);
    }
}

}  // namespace keel::platform
