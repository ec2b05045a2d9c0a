#pragma once

namespace keel::platform {

class Installer;

// The Camera component type.
void installRender(Installer& installer);

}  // namespace keel::platform
