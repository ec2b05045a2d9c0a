/*
 * Lets scene data set the hit radius; without the field m_radius stays at kDefaultRadius, and a
 * projectile reads it at each check.
 */
#include "effects/my_move_target.h"

#include "platform/scene/field_values.h"

namespace keel {

std::map<std::string, platform::ComponentRegistry::FieldSetter> MyMoveTarget::sceneFields() {
    return {{"m_radius", platform::ComponentRegistry::field<MyMoveTarget>(
                             [](MyMoveTarget& t, const platform::Json& v) {
                                 t.m_radius = platform::floatField(v);
                             })}};
}

}  // namespace keel
