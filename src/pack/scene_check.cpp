/*
 * Parses the JSON of a scene or template, checks its structure and, if a catalog is given, its
 * components, then returns the form that keeps the key order. A fault is thrown as a PackFailure
 * whose message starts with where.
 */
#include "pack/scene_check.h"

#include <string_view>

#include "pack/component_check.h"
#include "pack/pack_result.h"
#include "platform/json/json_limits.h"
#include "platform/scene/scene_document.h"

namespace keel::pack {

platform::OrderedJson readSceneFile(AssetType type, const Bytes& bytes, const std::string& where,
                                    const ComponentCatalog* components) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string error;
    // The checker reads plain JSON; key order matters only for what is stored.
    const std::optional<platform::Json> plain = platform::parseJsonBounded(text, &error);
    std::optional<platform::OrderedJson> doc;
    // If the first parse failed, doc stays empty and error keeps that reason, so the one check
    // below serves both parses.
    if (plain)
        doc = platform::parseOrderedJsonBounded(text, &error);
    if (!doc)
        throw PackFailure(where + ": " + error);
    if (type == AssetType::Scene) {
        if (auto fault = platform::sceneDocumentFault(*plain))
            throw PackFailure(where + ": not a scene document: " + *fault);
    } else if (auto fault = platform::templateFault(*plain)) {
        throw PackFailure(where + ": not a template: " + *fault);
    }
    // The structure was checked first, so the component checks see only documents that passed it.
    // A null catalog skips them.
    if (components) {
        const std::optional<std::string> fault = type == AssetType::Scene
                                                     ? sceneComponentFault(*plain, *components)
                                                     : templateComponentFault(*plain, *components);
        if (fault)
            throw PackFailure(where + ": " + *fault);
    }
    return std::move(*doc);
}

}  // namespace keel::pack
