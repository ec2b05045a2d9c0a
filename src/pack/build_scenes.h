#pragma once

#include <filesystem>
#include <string>

#include "pack/bundle_spec.h"
#include "pack/component_catalog.h"

namespace keel::pack {

// The build scenes document {"scenes": [<scene document>, ...]}: every *.json
// file directly in scenesFolder, sorted by file name (the first is build
// index 0), or the default first scene when there is none. Throws PackFailure
// for a file that is not a scene document or names a component type or field
// that the catalog lacks (none: no such check).
std::string buildScenesDocument(const std::filesystem::path& scenesFolder,
                                const ComponentCatalog* components);

// The start-scene bundle of a source that brings none: the default start
// scene under its identifier.
BundleSpec defaultStartSceneBundle();

}  // namespace keel::pack
