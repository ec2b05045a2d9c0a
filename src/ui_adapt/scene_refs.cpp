/*
 * Turns a document's reference value into an EngineObjectRef, and later turns that into a live
 * object. Parsing loads an asset straight from the bundle but keeps a scene path as text, because
 * the path is looked up only when resolve is called with the referring object. Malformed values
 * throw while parsing, whereas a target that can't be found at resolve time gives null.
 */
#include "ui_adapt/scene_refs.h"

#include <stdexcept>

#include "platform/bundle/asset_bundle.h"

namespace keel {

EngineObjectRef EngineObjectRef::parse(const platform::Json& value,
                                       const platform::BuildContext& context) {
    EngineObjectRef ref;
    ref.object.start = platform::PathStart::AncestorOrSceneRoot;
    if (value.is_string()) {
        // A plain text leaves the component name empty, so resolve returns the scene object
        // itself.
        ref.object.path = value.get<std::string>();
    } else if (value.is_object() && value.contains("asset")) {
        // "asset" is tested before "path": an object holding both keys is read as an asset, and
        // its path is ignored.
        const platform::Json& name = value["asset"];
        if (!name.is_string())
            throw std::invalid_argument("\"asset\" must be a text");
        auto* bundle = dynamic_cast<platform::AssetBundle*>(context.bundle.get());
        if (!bundle)
            throw std::invalid_argument("asset '" + name.get<std::string>() +
                                        "' named outside a bundle");
        ref.asset = bundle->loadAsset(name.get<std::string>()).get();
        if (!ref.asset)
            throw std::invalid_argument("no asset '" + name.get<std::string>() + "' in bundle '" +
                                        bundle->name() + "'");
        // Returns early because an asset reference has no path and would fail the empty-path check
        // below.
        return ref;
    } else if (value.is_object() && value.contains("path")) {
        const platform::Json& path = value["path"];
        const auto component = value.find("component");
        if (!path.is_string() || (component != value.end() && !component->is_string()))
            throw std::invalid_argument("\"path\" and \"component\" must be texts");
        ref.object.path = path.get<std::string>();
        if (component != value.end())
            ref.component = component->get<std::string>();
    } else {
        throw std::invalid_argument(
            "a reference is a path, {\"path\", \"component\"} or {\"asset\"}");
    }
    if (ref.object.path.empty())
        throw std::invalid_argument("empty path");
    return ref;
}

platform::Component* componentNamed(const platform::SceneObject& object,
                                    std::string_view typeName) {
    for (const auto& component : object.components()) {
        // Components being destroyed are skipped, so a replacement of the same type further along
        // the list is found instead. The name must match exactly.
        if (!component->isDestroying() && component->typeName() == typeName)
            return component.get();
    }
    return nullptr;
}

platform::Object* resolve(const EngineObjectRef& ref, const platform::SceneObject& from) {
    if (ref.asset)
        return ref.asset.get();
    if (ref.object.path.empty())
        return nullptr;
    platform::SceneObject* object = ref.object.resolve(from);
    // Covers two cases at once: null when the path leads nowhere, and the object itself when no
    // component was asked for.
    if (!object || ref.component.empty())
        return object;
    return componentNamed(*object, ref.component);
}

}  // namespace keel
