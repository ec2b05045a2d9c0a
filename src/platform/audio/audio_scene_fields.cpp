#include "platform/audio/audio_scene_fields.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/bundle/asset_bundle.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"

namespace keel::platform {

Handle<AudioClip> clipInBundle(const BuildContext& context, const std::string& assetName,
                               std::string_view field) {
    const std::string label(field);
    AssetBundle* bundle = context.bundle.as<AssetBundle>().get();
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

int sceneInteger(const Json& value) {
    constexpr auto kLow = static_cast<std::int64_t>(std::numeric_limits<int>::min());
    constexpr auto kHigh = static_cast<std::int64_t>(std::numeric_limits<int>::max());
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() > static_cast<std::uint64_t>(kHigh)
                   ? std::numeric_limits<int>::max()
                   : static_cast<int>(value.get<std::uint64_t>());
    if (!value.is_number_integer())
        throw std::runtime_error("must be a whole number");
    return static_cast<int>(std::clamp(value.get<std::int64_t>(), kLow, kHigh));
}

float sceneFloat(const Json& value) {
    if (!value.is_number())
        throw std::runtime_error("must be a number");
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value.get<double>(), -kMax, kMax));
}

}  // namespace keel::platform
