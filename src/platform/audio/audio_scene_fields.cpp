/*
 * Looks up a scene field's clip by name in the build context's bundle; a failure is logged and
 * gives an empty handle.
 */
#include "platform/audio/audio_scene_fields.h"

#include "platform/bundle/asset_bundle.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"

namespace keel::platform {

Handle<AudioClip> clipInBundle(const BuildContext& context, const std::string& assetName,
                               std::string_view field) {
    const std::string label(field);
    AssetBundle* bundle = context.bundle.as<AssetBundle>().get();
    // A bundle object can still be there after its unloading, so both are checked before loading
    // from it.
    if (!bundle || bundle->isUnloaded()) {
        logError(label + ": clip '" + logValue(assetName) + "' not set: no bundle to take it from");
        return {};
    }
    Handle<AudioClip> clip = bundle->loadAsset<AudioClip>(assetName);
    if (!clip)
        logError(label + ": no audio clip '" + logValue(assetName) + "' in bundle '" +
                 logValue(bundle->name()) + "'");
    return clip;
}

}  // namespace keel::platform
