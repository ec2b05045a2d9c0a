#pragma once

#include <string>

#include "pack/bundle_spec.h"
#include "pack/component_catalog.h"
#include "platform/json/json.h"

namespace keel::pack {

// Reads a scene or template file of a source the way the player will: JSON
// nested at most platform::kMaxJsonDepth levels, and a document the scene
// builder accepts whole (see platform/scene/scene_document.h), whose
// components are all of the catalog's types and fields (see
// component_check.h; no catalog, no such check). Returns the parsed document;
// throws PackFailure, with `where` (the file) in front, for anything else.
platform::OrderedJson readSceneFile(AssetType type, const Bytes& bytes, const std::string& where,
                                    const ComponentCatalog* components);

}  // namespace keel::pack
