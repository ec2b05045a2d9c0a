/*
 * Builds a mesh as vertices plus index triples and converts it to and from a flat triangle stream.
 * Going through the stream unshares vertices: a quad's four come back as six.
 */
#include "platform/ui/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace keel::platform {

namespace {
std::uint8_t channel(float v) {
    // Written as a negated test so that NaN also gives 0 and never reaches lround. In range, 0.5
    // becomes 127.5 and rounds to 128.
    if (!(v > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
}
}  // namespace

Color32 Color32::from(const Color& c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void MeshBuilder::addTriangle(int a, int b, int c) {
    int n = currentVertCount();
    // Vertices must be added before the triangles that use them.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
        throw std::out_of_range("triangle index outside the mesh's vertices");
    indices_.insert(indices_.end(), {a, b, c});
}

void MeshBuilder::addQuad(const UIVertex (&quad)[4]) {
    int start = currentVertCount();
    for (const UIVertex& v : quad)
        vertices_.push_back(v);
    addTriangle(start, start + 1, start + 2);
    addTriangle(start + 2, start + 3, start);
}

std::vector<UIVertex> MeshBuilder::triangleStream() const {
    std::vector<UIVertex> stream;
    stream.reserve(indices_.size());
    for (int i : indices_)
        stream.push_back(vertices_[static_cast<std::size_t>(i)]);
    return stream;
}

void MeshBuilder::setTriangleStream(const std::vector<UIVertex>& stream) {
    // The stream must not be this mesh's own vertices(), which are emptied here.
    clear();
    // Seven vertices give 7 - 1 = 6, two whole triangles.
    const std::size_t whole = stream.size() - stream.size() % 3;
    vertices_.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(whole));
    for (std::size_t i = 0; i < whole; ++i)
        indices_.push_back(static_cast<int>(i));
}

}  // namespace keel::platform
