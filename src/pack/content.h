#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pack/builtin_videos.h"
#include "pack/bundle_spec.h"
#include "pack/component_catalog.h"
#include "pack/output_folder.h"
#include "pack/script_bundle.h"
#include "pack/source_files.h"
#include "storage/res_mgr.h"

namespace keel::pack {

// What the pipeline needs besides the source tree.
struct ContentOptions {
    // The binding layer's prelude scripts, stored plain in the script bundle.
    std::vector<ScriptFile> preludeScripts;
    // The key of the scrambled script folders.
    ResMgr::ScriptKey scriptKey = ResMgr::res_code;
    // The component types and fields that scenes and templates may name: the
    // player's. None leaves components unchecked (their documents' shape is
    // checked still).
    std::optional<ComponentCatalog> components = std::nullopt;
};

// Everything a source tree gives, read and checked. The bundles' file assets
// are listed with their sizes and read only when the bundles are written.
struct Content {
    std::vector<BundleSpec> bundles;       // sorted by name, checked against each other
    std::optional<SourceFile> gameConfig;  // the source's GameConfig.json, when it has one
    std::string buildScenes;               // the build scenes document
    std::vector<BuiltinVideo> videos;      // the built-in video clips
};

// Reads and checks a whole source tree:
//   GameConfig.json    the built-in configuration (optional)
//   lua/**.lua         the game's scripts, into the script bundle "core"
//   bundles/<name>/    bundles (see source_bundles.h)
//   scenes/*.json      build scenes (see build_scenes.h)
//   videos/**.json     built-in video clips (see builtin_videos.h)
// A source without bundles/scenes/start/ gets the default start-scene bundle.
// Throws PackFailure with a one-line reason, naming the file, for anything
// wrong; a source that passes fails later only when its files cannot be read
// or change meanwhile.
Content readContent(const std::filesystem::path& source, const ContentOptions& options);

// The two folders the pipeline lays out:
//   Packaged   every bundle under its name, the version table and the
//              manifest bundle in envelopes, and the built-in resources
//              (configuration, build scenes, video clips)
//   Published  the update-server folder: every bundle and the plain
//              manifest bundle "ab"
enum class FolderLayout { Packaged, Published };

// Writes the content into out, each bundle as it is made (its bytes go to
// disk as they are read). Deterministic: the same content gives the same
// bytes. Throws PackFailure.
void writeContent(const Content& content, FolderLayout layout, OutputFolder& out);

// An envelope (ResMgr::encodeByte with no leading filler) whose trailing
// filler is derived from the payload instead of drawn at random, so the same
// payload always gives the same file. Readers never look at the filler.
Bytes stableEnvelope(std::span<const std::uint8_t> payload);

}  // namespace keel::pack
