#pragma once

namespace keel {

// Adds every subsystem's script-facing classes to ScriptClasses in the fixed
// global order. Idempotent.
void installScriptClasses();

}  // namespace keel
