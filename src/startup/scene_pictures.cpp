/*
 * Resolves the names a scene gives for its pictures: spriteNamed looks in a bundle, imageAt among
 * the scene's objects. Either one turns a miss into a log line with the field's name and an empty
 * handle, so callers can assign the result directly and start-up goes on without the picture.
 */
#include "startup/scene_pictures.h"

#include "platform/bundle/asset_bundle.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/scene_ref.h"
#include "platform/ui/image.h"

namespace keel {

platform::Handle<platform::Object> spriteNamed(platform::AssetBundle* bundle,
                                               const std::string& assetName,
                                               std::string_view field) {
    const std::string label(field);
    // Covers a null bundle too, which Launch::takePictures passes when there is no bundle manager.
    if (!bundle || bundle->isUnloaded()) {
        platform::logError(label + ": sprite '" + platform::logValue(assetName) +
                           "' not set: no bundle to take it from");
        return {};
    }
    auto sprite = bundle->loadAsset<platform::SpriteAsset>(assetName);
    if (!sprite) {
        platform::logError(label + ": no sprite '" + platform::logValue(assetName) +
                           "' in bundle '" + platform::logValue(bundle->name()) + "'");
        return {};
    }
    return platform::Handle<platform::Object>(sprite.get());
}

platform::Handle<platform::Image> imageAt(const platform::SceneObject& inScene,
                                          std::string_view path, std::string_view field) {
    // The search starts from inScene's current scene, so GameMgr::Awake calls this before its
    // object leaves that scene.
    platform::SceneObject* found =
        platform::objectAtPath(inScene, platform::PathStart::SceneRoot, path);
    platform::Image* image = found ? found->getComponent<platform::Image>() : nullptr;
    if (!image) {
        platform::logError(std::string(field) + ": no UI image at '" + platform::logValue(path) +
                           "' in its scene");
    }
    // A null image becomes an empty handle.
    return image;
}

}  // namespace keel
