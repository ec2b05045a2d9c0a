/*
 * Registers the effect component types under the names documents use. Each type supplies its own
 * field table through sceneFields(), so a new template-set field is added in the component class
 * and this list changes only for a new component.
 */
#include "effects/effect_components.h"

#include "effects/my_blood_effect.h"
#include "effects/my_effect.h"
#include "effects/my_move_effect.h"
#include "effects/my_move_target.h"
#include "effects/my_multi_effect.h"
#include "platform/scene/component_registry.h"

namespace keel {

void registerEffectComponents(platform::ComponentRegistry& registry) {
    registry.add<MyEffect>("MyEffect", MyEffect::sceneFields());
    registry.add<MyMultiEffect>("MyMultiEffect", MyMultiEffect::sceneFields());
    registry.add<MyBloodEffect>("MyBloodEffect", MyBloodEffect::sceneFields());
    registry.add<MyMoveEffect>("MyMoveEffect", MyMoveEffect::sceneFields());
    registry.add<MyMoveTarget>("MyMoveTarget", MyMoveTarget::sceneFields());
}

}  // namespace keel
