#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/mesh_builder.h"
#include "platform/ui/text.h"
#include "ui_adapt/scene_refs.h"

namespace keel {

// A fixed-length array of engine objects shared by reference, as the scripts
// hold an engine array: every holder sees the same elements. An array of
// texts takes only text components.
class EngineObjectArray {
public:
    enum class Elements { Any, Texts };

    explicit EngineObjectArray(Elements kind = Elements::Any) : kind_(kind) {}

    Elements kind() const { return kind_; }
    std::int32_t length() const { return static_cast<std::int32_t>(items_.size()); }
    // The element at a 0-based index: none when destroyed. Throws
    // std::out_of_range outside the array, std::invalid_argument for an
    // object that this array does not take.
    platform::Object* at(std::int32_t index) const;
    void set(std::int32_t index, platform::Object* object);
    // The element count changes only here (when the array is made).
    void assign(std::vector<platform::Handle<platform::Object>> items);

private:
    std::size_t checked(std::int32_t index) const;

    Elements kind_;
    std::vector<platform::Handle<platform::Object>> items_;
};

// Hands the scripts the engine objects and the text components that the
// scene set on it.
class UIBinding : public platform::Component {
public:
    std::string typeName() const override { return "UIBinding"; }
    // "bindings": references (see scene_refs.h); "texts": references to
    // objects with a text component, or to the components.
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

    // The arrays themselves, not copies.
    const std::shared_ptr<EngineObjectArray>& getBindings() const { return bindings; }
    const std::shared_ptr<EngineObjectArray>& getTexts() const { return texts; }

    std::shared_ptr<EngineObjectArray> bindings =
        std::make_shared<EngineObjectArray>(EngineObjectArray::Elements::Any);
    std::shared_ptr<EngineObjectArray> texts =
        std::make_shared<EngineObjectArray>(EngineObjectArray::Elements::Texts);

protected:
    void Awake() override;

private:
    std::vector<EngineObjectRef> bindingRefs_;
    std::vector<EngineObjectRef> textRefs_;
};

// A UI graphic that draws nothing: its mesh is always empty. It still takes
// part in raycasts, so it serves as an invisible touch area.
class EmptyUI : public platform::Graphic {
public:
    std::string typeName() const override { return "EmptyUI"; }

protected:
    void OnPopulateMesh(platform::MeshBuilder& mesh) override { mesh.clear(); }
};

// Text entry on a platform with its own input panel; here it does nothing.
class UWPInput {
public:
    UWPInput() = default;
    static void OpenInput(platform::Text* Label, std::int32_t maxlen);
};

// Colours every vertex of its graphic's mesh by its local height, from
// bottomColor at the lowest vertex to topColor at the highest. The mesh
// comes back as a triangle stream (three vertices per triangle).
class Gradient3 : public platform::Component, public platform::MeshModifier {
public:
    std::string typeName() const override { return "Gradient3"; }
    // "topColor", "bottomColor": [r, g, b, a], integers 0..255.
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

    void ModifyMesh(platform::MeshBuilder& mesh) override;

    platform::Color32 topColor() const { return topColor_; }
    platform::Color32 bottomColor() const { return bottomColor_; }

protected:
    // A change of the modifiers changes the mesh.
    void OnEnable() override { markGraphicDirty(); }
    void OnDisable() override { markGraphicDirty(); }

private:
    void ApplyGradient(std::vector<platform::UIVertex>& vertexList, std::int32_t start,
                       std::int32_t end) const;
    void markGraphicDirty() const;

    platform::Color32 topColor_{255, 255, 255, 255};
    platform::Color32 bottomColor_{0, 0, 0, 255};
};

// An empty component.
class TestCompression : public platform::Component {
public:
    std::string typeName() const override { return "TestCompression"; }
};

}  // namespace keel
