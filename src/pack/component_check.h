#pragma once

#include <optional>
#include <string>

#include "pack/component_catalog.h"
#include "platform/json/json.h"

namespace keel::pack {

// Checks every component of a scene document ({"objects": [...]}) or of a
// template (one object tree) against the catalog: its type must be one the
// catalog has, and each of its field names one of that type's. Field values
// are left to the player's readers. Returns nothing when all are known, or
// the first unknown one as a line naming the object by its path of names,
// e.g.
//   object 'Canvas/Start': unknown component type 'Bogus'
//   object 'Canvas/Start': component type 'Image' has no field 'colour'
// An object without a name goes by "Object", as the scene builder names it.
// Meant for documents whose shape passed platform::sceneDocumentFault or
// templateFault; members of any other shape are skipped.
std::optional<std::string> sceneComponentFault(const platform::Json& scene,
                                               const ComponentCatalog& catalog);
std::optional<std::string> templateComponentFault(const platform::Json& tree,
                                                  const ComponentCatalog& catalog);

}  // namespace keel::pack
