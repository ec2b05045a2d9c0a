#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// The debug log, the profiler, the event-forwarding components (types and script faces), the Camera
// and Collider types, and the module tables for what those components hand to scripts.
void installScriptEvents(platform::Installer& installer);

}  // namespace keel
