#pragma once

#include <string>
#include <string_view>

#include "platform/scene/object.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {
class AssetBundle;
class Image;
}  // namespace keel::platform

namespace keel {

// Pictures and images that scenes name for the start-up components.

// The sprite of that asset name in the bundle, or none with an error line
// naming the field ("GameMgr.logo") and what was missing.
platform::Handle<platform::Object> spriteNamed(platform::AssetBundle* bundle,
                                               const std::string& assetName,
                                               std::string_view field);

// The UI image on the object at "root/child/..." among the roots of the given
// scene object's scene (PathStart::SceneRoot), or none with an error line
// naming the field.
platform::Handle<platform::Image> imageAt(const platform::SceneObject& inScene,
                                          std::string_view path, std::string_view field);

}  // namespace keel
