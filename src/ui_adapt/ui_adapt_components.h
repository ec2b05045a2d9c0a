#pragma once

namespace keel {

// Makes screen adaptation's components and the small UI pieces known to
// scenes and templates.
void registerUiAdaptComponents();

}  // namespace keel
