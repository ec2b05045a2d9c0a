#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/scene/math.h"

namespace keel::platform {

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
    // Rounds each channel of a colour clamped to 0..1.
    static Color32 from(const Color& c);
    static Color32 fromChannels(const std::array<std::uint8_t, 4>& rgba) {
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};

struct UIVertex {
    Vec3 position;
    Color32 color;
    Vec2 uv0;
    friend bool operator==(const UIVertex&, const UIVertex&) = default;
};

// The mesh of one graphic as it is filled: vertices and triangles by vertex
// index. Graphics fill it, mesh modifiers change it, tests read it.
class MeshBuilder {
public:
    void clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void addVert(const UIVertex& v) { vertices_.push_back(v); }
    void addVert(Vec3 position, Color32 color, Vec2 uv0) {
        vertices_.push_back({position, color, uv0});
    }
    void addTriangle(int a, int b, int c);
    // Four vertices in order, two triangles (0, 1, 2) and (2, 3, 0).
    void addQuad(const UIVertex (&quad)[4]);

    // The mesh as a triangle stream: three vertices per triangle, in index
    // order (a quad gives six).
    std::vector<UIVertex> triangleStream() const;
    // Replaces the mesh with a triangle stream (its size a multiple of three;
    // a last, incomplete triangle is dropped).
    void setTriangleStream(const std::vector<UIVertex>& stream);

    UIVertex& vertex(int i) { return vertices_.at(static_cast<std::size_t>(i)); }
    const UIVertex& vertex(int i) const { return vertices_.at(static_cast<std::size_t>(i)); }
    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

// Changes a graphic's mesh after the graphic filled it. Components on the
// graphic's scene object that implement this run in component order.
struct MeshModifier {
    virtual ~MeshModifier() = default;
    virtual void ModifyMesh(MeshBuilder& mesh) = 0;
};

}  // namespace keel::platform
