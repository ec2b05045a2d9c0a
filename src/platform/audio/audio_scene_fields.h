#pragma once

#include <string>
#include <string_view>

#include "platform/audio/audio_source.h"
#include "platform/json/json.h"
#include "platform/scene/component_registry.h"

namespace keel::platform {

// Reading the sound components' scene fields, which may be hostile.

// The audio clip of that asset name in the bundle that holds the scene being
// built, or none with an error line naming the field ("AudioSource.clip")
// and what was missing.
Handle<AudioClip> clipInBundle(const BuildContext& context, const std::string& assetName,
                               std::string_view field);

}  // namespace keel::platform
