#pragma once

namespace keel {

// Adds "MyEffect", "MyMultiEffect", "MyBloodEffect", "MyMoveEffect" and
// "MyMoveTarget" to the shared component registry, with their template-set
// fields.
void registerEffectComponents();

}  // namespace keel
