#pragma once

namespace keel::platform {

class Installer;

// The VideoPlayer component type.
void installVideo(Installer& installer);

}  // namespace keel::platform
