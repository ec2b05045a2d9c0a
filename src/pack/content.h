#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pack/bundle_spec.h"
#include "pack/script_bundle.h"
#include "platform/bundle/hash128.h"
#include "storage/res_mgr.h"

namespace keel::pack {

// What the pipeline needs besides the source tree.
struct ContentOptions {
    // The binding layer's prelude scripts, stored plain in the script bundle.
    std::vector<ScriptFile> preludeScripts;
    // The key of the scrambled script folders.
    ResMgr::ScriptKey scriptKey = ResMgr::res_code;
};

// One finished bundle.
struct PackagedBundle {
    std::string name;
    Bytes bytes;
    platform::Hash128 hash;                 // contentHash of bytes
    std::vector<std::string> dependencies;  // direct ones
};

// Everything a source tree gives, read, checked and built in memory.
struct Content {
    std::vector<PackagedBundle> bundles;  // sorted by name
    Bytes manifestBundle;                 // the plain manifest bundle "ab"
    std::string versionTable;             // version-table JSON, one record per bundle
    std::optional<Bytes> gameConfig;      // the source's GameConfig.json, when it has one
    std::string buildScenes;              // the build scenes document
};

// Reads a whole source tree:
//   GameConfig.json    the built-in configuration (optional)
//   lua/**.lua         the game's scripts, into the script bundle "core"
//   bundles/<name>/    bundles (see source_bundles.h)
//   scenes/*.json      build scenes (see build_scenes.h)
// A source without bundles/scenes/start/ gets the default start-scene bundle.
// Deterministic: the same tree and options give the same bytes. Throws
// PackFailure with a one-line reason for anything wrong.
Content readContent(const std::filesystem::path& source, const ContentOptions& options);

// Relative file path ("/" separators) -> bytes.
using FolderFiles = std::map<std::string, Bytes>;

// The packaged folder: every bundle under its name, the version table and the
// manifest bundle in envelopes, and the built-in resources.
FolderFiles packagedFiles(const Content& content);
// The update-server folder: the plain manifest bundle "ab" and every bundle.
FolderFiles publishedFiles(const Content& content);

// An envelope (ResMgr::encodeByte with no leading filler) whose trailing
// filler is derived from the payload instead of drawn at random, so the same
// payload always gives the same file. Readers never look at the filler.
Bytes stableEnvelope(std::span<const std::uint8_t> payload);

}  // namespace keel::pack
