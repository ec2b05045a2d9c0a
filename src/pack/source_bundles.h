#pragma once

#include <vector>

#include "pack/bundle_spec.h"
#include "pack/component_catalog.h"
#include "pack/source_files.h"

namespace keel::pack {

// The name of the file that makes a folder under bundles/ a bundle root.
inline constexpr std::string_view kBundleDescriptionFile = "content.json";

// The bundles of a source's bundles/ folder: every folder holding a
// content.json is a bundle root, named by its path below bundles/, lower-cased.
// Every other file below the root is one of its assets:
//
//   content.json := {"dependencies": [bundle name, ...],
//                    "assets": {"<path below the root>": entry, ...}}
//   entry := {"type": type name, "name": full asset name, <description fields>}
//
// Both members and every entry member are optional. A file's type comes from
// its entry or else its name (see assetTypeOfFile); its full name from the
// entry or else "assets/<bundle name>/<path below the root>". An entry of a
// described type (texture, sprite, audio clip, video clip, font) stores its
// description and needs no file. Bundles come out sorted by name, assets by
// path; dependencies are lower-cased but not checked against other bundles
// here. Throws PackFailure for bad JSON, a bad entry, an unsafe or reserved
// bundle name, a root inside another root, or a file in no root; every
// message names the file. Scene, template and text-animation preset files
// are read and checked here, scenes' and templates' components against the
// catalog when there is one; other files are only listed (their bytes are
// read when the bundle is written). None when the tree has no bundles/.
std::vector<BundleSpec> readSourceBundles(const SourceTree& tree,
                                          const ComponentCatalog* components = nullptr);

}  // namespace keel::pack
