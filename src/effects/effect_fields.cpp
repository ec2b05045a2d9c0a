/*
 * Turns the JSON values of effect components into templates and object references while a scene
 * tree is being built. A single template field either yields a template or logs the reason and
 * yields an empty slot, so one bad entry does not stop the build. The list readers throw instead
 * when the value as a whole is not an array.
 */
#include "effects/effect_fields.h"

#include <stdexcept>

#include "platform/bundle/asset_bundle.h"
#include "platform/json/json_limits.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/field_values.h"

namespace keel {
namespace {

using platform::Json;

TemplateSlot templateAsset(const std::string& name, const platform::BuildContext& context,
                           std::string_view field) {
    // The lookup goes through the bundle in the build context, so a template name resolves only
    // within that document's bundle.
    auto* bundle = context.bundle.as<platform::AssetBundle>().get();
    if (!bundle) {
        platform::logError(std::string(field) + ": no bundle to take the template '" +
                           platform::logValue(name) + "' from");
        return nullptr;
    }
    auto asset = bundle->loadAsset<platform::TemplateAsset>(name);
    if (!asset) {
        platform::logError(std::string(field) + ": no template '" + platform::logValue(name) +
                           "' in bundle '" + platform::logValue(bundle->name()) + "'");
        return nullptr;
    }
    std::string error;
    auto tree = platform::parseJsonBounded(asset->json(), &error);
    if (!tree) {
        platform::logError(std::string(field) + ": template '" + platform::logValue(name) +
                           "' unreadable: " + error);
        return nullptr;
    }
    // The same context is passed on, so names nested inside this template are looked up in the
    // same bundle.
    return platform::SceneTemplate::fromTree(std::move(*tree), name, context);
}

}  // namespace

TemplateSlot templateField(const Json& value, const platform::BuildContext& context,
                           std::string_view field) {
    if (value.is_null())
        return nullptr;
    if (value.is_string())
        return templateAsset(platform::textField(value), context, field);
    // An in-place tree has no asset name, so the field label serves as the template's name.
    if (value.is_object())
        return platform::SceneTemplate::fromTree(value, std::string(field), context);
    platform::logError(std::string(field) +
                       ": a template must be null, a template name or a scene object tree");
    return nullptr;
}

std::vector<TemplateSlot> templateListField(const Json& value,
                                            const platform::BuildContext& context,
                                            std::string_view field) {
    if (!value.is_array())
        throw std::invalid_argument("a list of templates is needed");
    std::vector<TemplateSlot> slots;
    slots.reserve(value.size());
    // Bad entries still push a null slot, which keeps slot i matched to array entry i. The label
    // carries the index: the third entry of a field called "hits" is logged as "hits[2]".
    for (std::size_t i = 0; i < value.size(); ++i)
        slots.push_back(
            templateField(value[i], context, std::string(field) + "[" + std::to_string(i) + "]"));
    return slots;
}

std::vector<platform::SceneRef> objectPathListField(const Json& value) {
    if (!value.is_array())
        throw std::invalid_argument("a list of object paths is needed");
    std::vector<platform::SceneRef> refs;
    refs.reserve(value.size());
    // Paths are only stored here, since the objects they point to may not exist yet.
    for (const Json& entry : value)
        refs.push_back({platform::PathStart::Object, platform::textField(entry)});
    return refs;
}

}  // namespace keel
