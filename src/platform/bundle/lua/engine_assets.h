#pragma once

namespace keel::platform {

class ClassRegistry;

// Engine.Asset and the typed asset classes, Engine.AssetBundle,
// Engine.Resources, Engine.DataAsset.
void registerEngineAssets(ClassRegistry& registry);

}  // namespace keel::platform
