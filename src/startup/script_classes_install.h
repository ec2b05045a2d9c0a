#pragma once

namespace keel {

// Adds every subsystem's script-facing classes to ScriptClasses::shared(),
// each at its place in the global order. Idempotent.
void installScriptClasses();

}  // namespace keel
