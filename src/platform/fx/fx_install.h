#pragma once

namespace keel::platform {

class Installer;

// The particle, animation, mesh-drawing and light component types.
void installFx(Installer& installer);

}  // namespace keel::platform
