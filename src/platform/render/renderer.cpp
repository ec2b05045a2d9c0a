/*
 * Reads materials from scene JSON and keeps a renderer's material slots, each with a flag that
 * tells whether the slot holds the renderer's own copy. Assigning shared materials clears the
 * flags; asking for the renderer's own materials copies the unflagged slots and sets them. Scene
 * fields go through the public setters, so materials from a document start out as shared.
 */
#include "platform/render/renderer.h"

#include <stdexcept>

#include "platform/json/json.h"
#include "platform/scene/field_values.h"

namespace keel::platform {
namespace {

using Fields = std::map<std::string, ComponentRegistry::FieldSetter>;

}  // namespace

std::shared_ptr<Material> materialField(const Json& value) {
    if (!value.is_object())
        throw std::invalid_argument("a material must be a JSON object");
    // The fallback serves a missing key only: {} gives a material named "Material" with an empty
    // shader, while a name that is a number throws.
    const auto text = [&value](const char* key, const char* fallback) {
        const auto it = value.find(key);
        return it == value.end() ? std::string(fallback) : textField(*it);
    };
    auto material = std::make_shared<Material>(text("name", "Material"), text("shader", ""));
    if (const auto floats = value.find("floats"); floats != value.end()) {
        if (!floats->is_object())
            throw std::invalid_argument("\"floats\" must be a JSON object");
        for (const auto& [name, number] : floats->items()) {
            material->setFloat(name, floatField(number));
        }
    }
    return material;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    // Both vectors must keep the same length, since materials() walks them with one index.
    instanced_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    // With no slots yet this makes the first one; otherwise only slot 0 changes and the other
    // slots keep their instances.
    if (materials_.empty()) {
        setSharedMaterials({std::move(material)});
        return;
    }
    materials_.front() = std::move(material);
    instanced_.front() = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        // Null slots are passed over. The flag stops a second call from copying the copy, so
        // pointers handed out earlier stay the ones in use.
        if (!instanced_[i] && materials_[i]) {
            materials_[i] = materials_[i]->instanceCopy();
            instanced_[i] = true;
        }
    }
    return materials_;
}

std::shared_ptr<Material> Renderer::material() {
    const auto& own = materials();
    return own.empty() ? nullptr : own.front();
}

Fields Renderer::sceneFields() {
    return {
        {"sortingLayerName", ComponentRegistry::field<Renderer>([](Renderer& r, const Json& value) {
             r.setSortingLayerName(textField(value));
         })},
        {"sortingOrder", ComponentRegistry::field<Renderer>([](Renderer& r, const Json& value) {
             r.setSortingOrder(intField(value));
         })},
        {"materials", ComponentRegistry::field<Renderer>([](Renderer& r, const Json& value) {
             if (!value.is_array())
                 throw std::invalid_argument("a list of materials is needed");
             // The whole list is read before it is set, so one bad entry throws and leaves the
             // renderer's materials as they were.
             std::vector<std::shared_ptr<Material>> materials;
             for (const auto& entry : value)
                 materials.push_back(materialField(entry));
             r.setSharedMaterials(std::move(materials));
         })},
    };
}

}  // namespace keel::platform
