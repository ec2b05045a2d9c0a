#pragma once

#include "pack/content.h"

namespace keel::pack {

// What build and publish give the pipeline: the embedded prelude scripts, the
// script key in effect, and the component types and fields that the player
// registers, read from the framework's own registration.
ContentOptions frameworkContentOptions();

}  // namespace keel::pack
