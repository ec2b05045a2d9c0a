#pragma once

namespace keel {

// Makes the bundle subsystem's components known to scenes and templates.
void registerBundleComponents();

}  // namespace keel
