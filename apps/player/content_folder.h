#pragma once

#include <optional>
#include <string>

namespace keel::player {

// The folder of the player's data folder that a content source is built into.
inline constexpr const char* kSourceBuildFolder = "content-build";

// The packaged folder to run for --content DIR. A packaged folder (it holds
// builtin/scenes.json) runs as it is, and so does a missing one (the runner
// reports it). A content source (a lua/ folder or GameConfig.json, and no
// builtin/scenes.json) is built into DATA/content-build first, with one info
// line. None, after one error line, when DIR is neither or does not build.
std::optional<std::string> packagedFolderFor(const std::string& content, const std::string& data);

}  // namespace keel::player
