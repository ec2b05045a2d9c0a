#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/json.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_ref.h"
#include "platform/scene/scene_template.h"

namespace keel {

using TemplateSlot = std::shared_ptr<const platform::SceneTemplate>;

// A template field of a scene document: null (an empty slot), the name of a
// template asset in the document's bundle, or a scene object tree written in
// place. Anything else, or a name that no template of the bundle has, is an
// error line naming the field and gives an empty slot.
TemplateSlot templateField(const platform::Json& value, const platform::BuildContext& context,
                           std::string_view field);
// A list of template fields; a bad entry leaves its slot empty, the others
// are kept. Throws std::invalid_argument when the value is no list.
std::vector<TemplateSlot> templateListField(const platform::Json& value,
                                            const platform::BuildContext& context,
                                            std::string_view field);

// A list of references from a component to objects of its own tree, as
// documents write them: "" for the component's own object, else
// "child/grandchild" below it (PathStart::Object). Read when the tree is
// built; resolved once every object of it exists.
std::vector<platform::SceneRef> objectPathListField(const platform::Json& value);

}  // namespace keel
