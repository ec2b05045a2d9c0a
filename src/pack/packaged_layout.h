#pragma once

#include <string_view>

namespace keel::pack {

// File names of the packaged folder that `keel-pack build` writes and of the
// update-server folder that `keel-pack publish` lays out. Bundles lie beside
// them under their own names (a name with "/" in a sub-folder).

// The manifest bundle's container name, and its file name on the update server.
inline constexpr std::string_view kManifestBundleName = "ab";
// The packaged manifest bundle, inside an envelope.
inline constexpr std::string_view kPackagedManifestFile = "YecnWbxwWwSby";
// The packaged version table is ResMgr::verFile, inside an envelope.

// Built-in resources, looked up by name without extension.
inline constexpr std::string_view kBuiltinFolder = "builtin";
inline constexpr std::string_view kGameConfigFile = "GameConfig.json";
// The build scenes: {"scenes": [<scene document>, ...]}, index 0 first.
inline constexpr std::string_view kBuildScenesFile = "scenes.json";

}  // namespace keel::pack
