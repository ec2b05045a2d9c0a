/*
 * Implements the shadow and outline effects and their scene fields. The setters store a value and
 * mark the graphic dirty. When the mesh is filled, ModifyMesh asks the virtual offsets() where the
 * copies go, so Outline changes only that list.
 */
#include "platform/ui/mesh_effects.h"

#include <cstdint>
#include <stdexcept>

#include "platform/json/json.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"

namespace keel::platform {

Graphic* BaseMeshEffect::graphic() const {
    return sceneObject().getComponent<Graphic>();
}

// Without a graphic on the object there is nothing to rebuild, and the call does nothing.
void BaseMeshEffect::markGraphicDirty() const {
    if (Graphic* g = graphic())
        g->setVerticesDirty();
}

void Shadow::setEffectColor(const Color& color) {
    effectColor_ = color;
    markGraphicDirty();
}

void Shadow::setEffectDistance(Vec2 distance) {
    effectDistance_ = distance;
    markGraphicDirty();
}

void Shadow::setUseGraphicAlpha(bool use) {
    useGraphicAlpha_ = use;
    markGraphicDirty();
}

void Shadow::ModifyMesh(MeshBuilder& mesh) {
    // Taken as a separate copy, since each offset starts from the unmoved vertices.
    const std::vector<UIVertex> graphic = mesh.triangleStream();
    const std::vector<Vec2> moves = offsets();
    const Color32 color = Color32::from(effectColor_);
    std::vector<UIVertex> stream;
    // For an outlined quad this is 6 * (4 + 1) = 30 vertices. A second effect run afterwards
    // copies all of those again.
    stream.reserve(graphic.size() * (moves.size() + 1));
    for (const Vec2& move : moves) {
        for (UIVertex v : graphic) {
            v.position.x += move.x;
            v.position.y += move.y;
            // Read before the colour is overwritten on the next line.
            const std::uint8_t alpha = v.color.a;
            v.color = color;
            // The product is computed in int and divided with truncation: 128 * 128 / 255 gives
            // 64.
            if (useGraphicAlpha_)
                v.color.a = static_cast<std::uint8_t>(color.a * alpha / 255);
            stream.push_back(v);
        }
    }
    // The graphic goes last so that it is drawn over its copies.
    stream.insert(stream.end(), graphic.begin(), graphic.end());
    mesh.setTriangleStream(stream);
}

std::vector<Vec2> Outline::offsets() const {
    const Vec2 d = effectDistance();
    // A distance of (1, -1) gives (1, -1), (1, 1), (-1, -1) and (-1, 1).
    return {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
}

namespace {

// Scene fields of a shadow or outline: "effectColor" ([r, g, b] or
// [r, g, b, a]), "effectDistance" ([x, y]), "useGraphicAlpha".
template <class T>
std::map<std::string, ComponentRegistry::FieldSetter> shadowFields() {
    using Registry = ComponentRegistry;
    // Values go through the setters, so loading a field also marks the graphic dirty.
    return {
        {"effectColor",
         Registry::field<T>([](T& s, const Json& value) { s.setEffectColor(colorField(value)); })},
        {"effectDistance", Registry::field<T>([](T& s, const Json& value) {
             if (!value.is_array() || value.size() != 2)
                 throw std::invalid_argument("a list of two numbers is needed");
             s.setEffectDistance({floatField(value[0]), floatField(value[1])});
         })},
        {"useGraphicAlpha", Registry::field<T>([](T& s, const Json& value) {
             s.setUseGraphicAlpha(boolField(value));
         })},
    };
}

}  // namespace

void registerMeshEffectComponents(ComponentRegistry& registry) {
    registry.add<Shadow>("Shadow", shadowFields<Shadow>());
    registry.add<Outline>("Outline", shadowFields<Outline>());
}

}  // namespace keel::platform
