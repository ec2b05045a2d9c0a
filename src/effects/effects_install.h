#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// The effect component types and their script faces, with SkeletonHelper.
void installEffects(platform::Installer& installer);

}  // namespace keel
