#pragma once

#include <string>

#include "platform/bundle/asset.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"

namespace keel {

// Stand-ins for the two UI controls these pieces read, until the UI layer
// has its own: each holds only what is read here.

// A UI graphic showing a texture as it is (the splash picture).
class RawImage : public platform::Graphic {
public:
    std::string typeName() const override { return "RawImage"; }

    platform::Handle<platform::TextureAsset> texture;
};

// The texture of the raw image on the object itself (not its parents), or none.
inline const platform::TextureAsset* rawImageTexture(const platform::SceneObject& object) {
    const RawImage* image = object.getComponent<RawImage>();
    return image ? image->texture.get() : nullptr;
}

// A UI text component: any component whose type is named "Text".
using TextComponent = platform::Component;
inline bool isTextComponent(const platform::Object& object) {
    const auto* component = dynamic_cast<const platform::Component*>(&object);
    return component && component->typeName() == "Text";
}

}  // namespace keel
