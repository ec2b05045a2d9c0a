#include "ui_adapt/scene_refs.h"

#include <stdexcept>

#include "platform/bundle/asset_bundle.h"
#include "platform/scene/world.h"

namespace keel {

SceneRef SceneRef::parse(const platform::Json& value, const platform::BuildContext& context) {
    SceneRef ref;
    if (value.is_string()) {
        ref.path = value.get<std::string>();
    } else if (value.is_object() && value.contains("asset")) {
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
        return ref;
    } else if (value.is_object() && value.contains("path")) {
        const platform::Json& path = value["path"];
        const auto component = value.find("component");
        if (!path.is_string() || (component != value.end() && !component->is_string()))
            throw std::invalid_argument("\"path\" and \"component\" must be texts");
        ref.path = path.get<std::string>();
        if (component != value.end())
            ref.component = component->get<std::string>();
    } else {
        throw std::invalid_argument(
            "a reference is a path, {\"path\", \"component\"} or {\"asset\"}");
    }
    if (ref.path.empty())
        throw std::invalid_argument("empty path");
    return ref;
}

platform::SceneObject* objectAtPath(const platform::SceneObject& from, std::string_view path) {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    auto below = [rest](platform::SceneObject* top) -> platform::SceneObject* {
        return rest.empty() ? top : top->findChild(rest);
    };
    for (platform::SceneObject* up = const_cast<platform::SceneObject*>(&from); up;
         up = up->parent()) {
        if (up->name() == first) {
            if (platform::SceneObject* found = below(up))
                return found;
        }
    }
    for (platform::SceneObject* root : from.world().roots()) {
        if (root->scene() == from.scene() && root->name() == first) {
            if (platform::SceneObject* found = below(root))
                return found;
        }
    }
    return nullptr;
}

platform::Component* componentNamed(const platform::SceneObject& object,
                                    std::string_view typeName) {
    for (const auto& component : object.components()) {
        if (!component->isDestroying() && component->typeName() == typeName)
            return component.get();
    }
    return nullptr;
}

platform::Object* resolve(const SceneRef& ref, const platform::SceneObject& from) {
    if (ref.asset)
        return ref.asset.get();
    if (ref.path.empty())
        return nullptr;
    platform::SceneObject* object = objectAtPath(from, ref.path);
    if (!object || ref.component.empty())
        return object;
    return componentNamed(*object, ref.component);
}

}  // namespace keel
