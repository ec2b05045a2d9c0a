#pragma once

namespace keel::platform {

class Installer;

// The skeleton component types.
void installSkeleton(Installer& installer);

}  // namespace keel::platform
