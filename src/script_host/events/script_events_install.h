#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// The debug log, the profiler, the event-forwarding components (types and
// script faces) and the types declared for registration on first use.
void installScriptEvents(platform::Installer& installer);

}  // namespace keel
