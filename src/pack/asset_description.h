#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pack/bundle_spec.h"
#include "pack/component_catalog.h"
#include "platform/json/json.h"

namespace keel::pack {

// How a source file or a content.json entry becomes a typed asset.

// The type a content.json entry names, by the platform's type names ("text",
// "texture", "audio clip", ...); the manifest type is not one a source gives.
std::optional<AssetType> assetTypeNamed(std::string_view name);

// The type of a file by its name: ".scene.json" scene, ".template.json"
// template, ".bytes", ".txt", ".lua" and ".json" text (ignoring case); none
// for any other file.
std::optional<AssetType> assetTypeOfFile(std::string_view path);

// Kinds whose stored data is a description (texture, sprite, audio clip,
// video clip, font) rather than a file's bytes.
bool isDescribedType(AssetType type);

// The stored description of a described asset, from its content.json fields
// (every member but "type" and "name"); a missing field takes the default of
// the type's describe(). A font's family name goes by "family" (default: the
// asset's file name without extension), since "name" is the asset's. Throws PackFailure, with
// `where` in front, for a field that the type does not have or a value of the wrong kind or out
// of the range that the stored description holds (whole numbers from 0 to 2147483647, sprite
// numbers within a float's range). For a type that is not described it only checks that no
// fields are given, and returns nothing.
Bytes describeAsset(AssetType type, const platform::Json& fields, std::string_view assetName,
                    const std::string& where);

// Throws PackFailure, with `where` in front, when a file's bytes do not fit
// its type: a scene or template that the scene builder would refuse or that
// names a component type or field the catalog lacks (see readSceneFile), a
// text-animation preset that is no JSON.
void checkAssetFile(AssetType type, const Bytes& bytes, const std::string& where,
                    const ComponentCatalog* components);

}  // namespace keel::pack
