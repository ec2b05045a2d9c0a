#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"

namespace keel::platform {

// What draws a scene object: its place in the draw order (a sorting layer by
// name, then an order within the layer, lower first) and its materials.
//
// The materials come in two views. sharedMaterials() are the materials as
// assigned, possibly shared with other renderers. materials() gives this
// renderer's own instances: on first use every shared material is replaced
// by a copy of its own, so a change made through materials() shows on this
// renderer only. Assigning shared materials again drops the instances.
class Renderer : public Component {
public:
    static constexpr const char* kDefaultSortingLayer = "Default";

    std::string typeName() const override { return "Renderer"; }

    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void setSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The first shared material, or none.
    std::shared_ptr<Material> sharedMaterial() const;
    void setSharedMaterial(std::shared_ptr<Material> material);

    // This renderer's own instances, made on first use (see above).
    const std::vector<std::shared_ptr<Material>>& materials();
    // The first instance, or none.
    std::shared_ptr<Material> material();

    // Fields for scene documents: "sortingLayerName" (text), "sortingOrder"
    // (integer) and "materials", a list of
    // {"name": text, "shader": text, "floats": {parameter: number}}.
    static std::map<std::string, ComponentRegistry::FieldSetter> sceneFields();

protected:
    Renderer() = default;

private:
    std::string sortingLayerName_ = kDefaultSortingLayer;
    int sortingOrder_ = 0;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> instanced_;  // per slot: materials_ holds this renderer's own copy
};

// A material as scene documents give it, {"name": text, "shader": text,
// "floats": {parameter: number}}, every key optional; a scene-field reader
// (see field_values.h) that throws std::invalid_argument for any other value.
std::shared_ptr<Material> materialField(const Json& value);

// Draws a mesh, such as a skeleton's.
class MeshRenderer : public Renderer {
public:
    std::string typeName() const override { return "MeshRenderer"; }
};

}  // namespace keel::platform
