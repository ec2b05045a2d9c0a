/*
 * Implements the array of engine objects shared with scripts, the binding component that fills two
 * such arrays, and a vertical colour gradient for meshes. Scene loading parses UIBinding's
 * references and stores them; Awake resolves them against the scene object and fills the arrays in
 * place, so whoever already holds an array sees its elements. The gradient works on its own:
 * ModifyMesh flattens the mesh into a triangle stream, recolours it by height and rebuilds the
 * mesh from it.
 */
#include "ui_adapt/small_ui_pieces.h"

#include <algorithm>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"

namespace keel {

// ---- EngineObjectArray -------------------------------------------------------

std::size_t EngineObjectArray::checked(std::int32_t index) const {
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index. With a
    // length of 3, indexes 0 to 2 pass.
    if (index < 0 || index >= length())
        throw std::out_of_range("array index " + std::to_string(index) + " out of range (length " +
                                std::to_string(length()) + ")");
    return static_cast<std::size_t>(index);
}

platform::Object* EngineObjectArray::at(std::int32_t index) const {
    return items_[checked(index)].get();
}

void EngineObjectArray::set(std::int32_t index, platform::Object* object) {
    const std::size_t at = checked(index);
    // A null object passes the type test and empties the slot. Both checks come before the write,
    // so a throw leaves the array as it was.
    if (object && kind_ == Elements::Texts && !dynamic_cast<const platform::Text*>(object))
        throw std::invalid_argument("an array of texts takes text components only");
    items_[at] = object;
}

// The element kind is not checked here; the caller has to filter, as UIBinding::Awake does for
// texts.
void EngineObjectArray::assign(std::vector<platform::Handle<platform::Object>> items) {
    items_ = std::move(items);
}

// ---- UIBinding ---------------------------------------------------------------

namespace {

// The pointer to member lets one setter serve both lists; the texts flag adds the rules for text
// references.
platform::ComponentRegistry::FieldSetter referenceList(
    std::vector<EngineObjectRef> UIBinding::*refs, bool texts) {
    return platform::ComponentRegistry::fieldInContext<UIBinding>(
        [refs, texts](UIBinding& binding, const platform::Json& value,
                      const platform::BuildContext& context) {
            if (!value.is_array())
                throw std::invalid_argument("an array of references expected");
            // Entries are collected in a local list and moved over at the end, so an entry that
            // throws halfway leaves the binding's earlier list untouched.
            std::vector<EngineObjectRef> parsed;
            parsed.reserve(value.size());
            for (const platform::Json& entry : value) {
                // A null entry becomes an empty reference instead of being dropped, so the later
                // entries keep their indexes.
                EngineObjectRef ref =
                    entry.is_null() ? EngineObjectRef{} : EngineObjectRef::parse(entry, context);
                if (texts && ref.asset)
                    throw std::invalid_argument("a text is a component, not an asset");
                // A text reference that names just an object is pointed at its Text component. An
                // empty reference stays empty, so Awake does not report it as an error.
                if (texts && !ref.object.path.empty() && ref.component.empty())
                    ref.component = "Text";
                parsed.push_back(std::move(ref));
            }
            binding.*refs = std::move(parsed);
        });
}

}  // namespace

std::map<std::string, platform::ComponentRegistry::FieldSetter> UIBinding::sceneFields() {
    return {{"bindings", referenceList(&UIBinding::bindingRefs_, false)},
            {"texts", referenceList(&UIBinding::textRefs_, true)}};
}

void UIBinding::Awake() {
    auto fill = [this](EngineObjectArray& array, std::vector<EngineObjectRef>& refs,
                       const char* field) {
        // With no references the array keeps its current contents.
        if (refs.empty())
            return;
        std::vector<platform::Handle<platform::Object>> items;
        items.reserve(refs.size());
        for (const EngineObjectRef& ref : refs) {
            platform::Object* found = resolve(ref, sceneObject());
            // An object of the wrong kind counts as not found, so it is logged below and its slot
            // stays empty.
            if (found && array.kind() == EngineObjectArray::Elements::Texts &&
                !dynamic_cast<const platform::Text*>(found))
                found = nullptr;
            if (!found && !ref.empty()) {
                platform::logError("UIBinding on '" + platform::logValue(sceneObject().name()) +
                                   "': " + field + " names nothing at '" +
                                   platform::logValue(ref.object.path) + "'");
            }
            // Misses are stored too: if the second of three references fails, the third is still
            // at index 2.
            items.emplace_back(found);
        }
        array.assign(std::move(items));
        refs.clear();
    };
    fill(*bindings, bindingRefs_, "bindings");
    fill(*texts, textRefs_, "texts");
}

// ---- UWPInput ----------------------------------------------------------------

void UWPInput::OpenInput(platform::Text* Label, std::int32_t maxlen) {
    (void)Label;
    (void)maxlen;
}

// ---- Gradient3 ---------------------------------------------------------------

std::map<std::string, platform::ComponentRegistry::FieldSetter> Gradient3::sceneFields() {
    using platform::ComponentRegistry;
    return {
        {"topColor", ComponentRegistry::field<Gradient3>([](Gradient3& g, const platform::Json& v) {
             g.topColor_ = platform::Color32::fromChannels(platform::rgba8Field(v));
         })},
        {"bottomColor",
         ComponentRegistry::field<Gradient3>([](Gradient3& g, const platform::Json& v) {
             g.bottomColor_ = platform::Color32::fromChannels(platform::rgba8Field(v));
         })}};
}

void Gradient3::markGraphicDirty() const {
    // An object without a graphic has nothing to redraw, so the call does nothing.
    if (platform::Graphic* graphic = sceneObject().getComponent<platform::Graphic>())
        graphic->setVerticesDirty();
}

void Gradient3::ModifyMesh(platform::MeshBuilder& mesh) {
    std::vector<platform::UIVertex> stream;
    // Shared vertices are copied once per index: a quad with 4 vertices and 6 indices comes back
    // as 6 vertices in 2 triangles.
    stream.reserve(mesh.indices().size());
    for (int index : mesh.indices())
        stream.push_back(mesh.vertex(index));
    ApplyGradient(stream, 0, static_cast<std::int32_t>(stream.size()));
    // The stream holds copies of the vertices, so the mesh can be emptied before it is rebuilt.
    mesh.clear();
    // The bound i + 2 drops an incomplete triangle at the end of the stream.
    for (std::size_t i = 0; i + 2 < stream.size(); i += 3) {
        const int first = mesh.currentVertCount();
        mesh.addVert(stream[i]);
        mesh.addVert(stream[i + 1]);
        mesh.addVert(stream[i + 2]);
        mesh.addTriangle(first, first + 1, first + 2);
    }
}

namespace {

std::uint8_t lerpChannel(std::uint8_t from, std::uint8_t to, float t) {
    // The difference is taken as int because it can be negative: from 200 to 100 at t = 0.25 gives
    // 175. The cast below cuts off the fraction, so 0 to 255 at 0.5 gives 127.
    const float value = static_cast<float>(from) +
                        static_cast<float>(static_cast<int>(to) - static_cast<int>(from)) * t;
    return static_cast<std::uint8_t>(static_cast<int>(value));
}

}  // namespace

void Gradient3::ApplyGradient(std::vector<platform::UIVertex>& vertexList, std::int32_t start,
                              std::int32_t end) const {
    // The end is cut to the list's size, and an empty range returns before the first vertex is
    // read.
    end = std::min(end, static_cast<std::int32_t>(vertexList.size()));
    if (start < 0 || start >= end)
        return;
    float min = vertexList[0].position.y;
    float max = min;
    for (std::int32_t i = start; i < end; ++i) {
        const float y = vertexList[static_cast<std::size_t>(i)].position.y;
        if (y > max)
            max = y;
        else if (y < min)
            min = y;
    }
    const float height = max - min;
    for (std::int32_t i = start; i < end; ++i) {
        platform::UIVertex& v = vertexList[static_cast<std::size_t>(i)];
        // A flat mesh has no height to divide by and takes the bottom colour throughout.
        // Otherwise, with min = 10 and height = 40, a vertex at y = 20 gets t = 0.25.
        const float t =
            height == 0.0f ? 0.0f : std::clamp((v.position.y - min) / height, 0.0f, 1.0f);
        // The gradient replaces the vertex colour, alpha included, rather than multiplying it.
        v.color = {lerpChannel(bottomColor_.r, topColor_.r, t),
                   lerpChannel(bottomColor_.g, topColor_.g, t),
                   lerpChannel(bottomColor_.b, topColor_.b, t),
                   lerpChannel(bottomColor_.a, topColor_.a, t)};
    }
}

}  // namespace keel
