/*
 * Checks the splash scaler, the vertex gradient and the graphic that draws nothing. The splash
 * tests place an object below a canvas with an 800 x 600 reference, run a frame and read back its
 * local scale. The gradient tests need no display or frame: they make a Gradient3 through the
 * registry, call rebuild() on the graphic beside it and read the resulting mesh. ShapeGraphic
 * supplies meshes with chosen vertex heights, so that the expected colours can be worked out by
 * hand. Log checks make sure that harmless cases stay silent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aspect_fixture.h"
#include "platform/bundle/asset.h"
#include "platform/json/json.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "ui_adapt/small_ui_pieces.h"
#include "ui_adapt/ui_adapt_components.h"
#include "ui_adapt/ui_splash_scale.h"

namespace keel::test {
namespace {

using platform::Color32;
using platform::SceneObject;
using platform::Vec3;

// ---- UISplashScale -------------------------------------------------------------

class SplashScale : public AspectFixture {
protected:
    // A splash on "splash" below the canvas (reference 800 x 600).
    SceneObject& splash(Vec3 base, const platform::TextureAsset* texture) {
        SceneObject& object = child("splash");
        object.transform().localScale = base;
        // A null texture means that no RawImage is added at all, which is a different case from a
        // RawImage whose texture was never set. The cast is there because the fixture passes
        // textures as const while setTexture takes a mutable pointer.
        if (texture)
            object.addComponent<platform::RawImage>().setTexture(
                const_cast<platform::TextureAsset*>(texture));
        object.addComponent<UISplashScale>();
        return object;
    }

    // The sizes are picked against the 800 x 600 reference: wide gives k = max(1, 1.5) = 1.5,
    // square gives k = max(1, 1) = 1, and empty has a width of 0, for which no ratio exists.
    platform::TextureAsset wide{"splash.png", {}, 800, 400};
    platform::TextureAsset square{"square.png", {}, 800, 600};
    platform::TextureAsset empty{"empty.png", {}, 0, 400};
};

TEST_F(SplashScale, CoversTheReferenceAndSpreadsOnAWiderDisplay) {
    struct Row {
        const char* name;
        int width, height;
        Vec3 base;
        const platform::TextureAsset* texture;
        Vec3 expected;
    } const rows[] = {
        // k = max(800 / 800, 600 / 400) = 1.5; m = 1 on the reference's aspect.
        {"reference aspect", 800, 600, {1, 1, 1}, &wide, {1.5f, 1.5f, 1}},
        // rx 2, ry 1.5: m = 4/3, s = 1.5 × 4/3 = 2.
        {"wider", 1600, 900, {1, 1, 1}, &wide, {2, 2, 1}},
        // Narrower: m = 1.
        {"narrower", 900, 900, {1, 1, 1}, &wide, {1.5f, 1.5f, 1}},
        // k × m = 1: y takes s from the base x.
        {"y from the base x", 800, 600, {2, 1, 1}, &square, {2, 2, 1}},
        {"z keeps its base", 800, 600, {1, 3, 7}, &wide, {1.5f, 1.5f, 7}},
    };
    for (const Row& row : rows) {
        // Names the row in any failure message, since all rows share the same checks.
        SCOPED_TRACE(row.name);
        // The display is set before the row's own stage is created. Each row needs a new stage and
        // object because the component acts only on its first frame, so a reused one would keep
        // the previous row's scale.
        display(row.width, row.height);
        UiStage own;
        SceneObject& object = own.child("splash");
        object.transform().localScale = row.base;
        object.addComponent<platform::RawImage>().setTexture(
            const_cast<platform::TextureAsset*>(row.texture));
        object.addComponent<UISplashScale>();
        own.frame();
        EXPECT_FLOAT_EQ(object.transform().localScale.x, row.expected.x);
        // Expected y is base x × s, not base y × s: in the last row the base is (1, 3, 7), and y
        // becomes 1 × 1.5 = 1.5 instead of 4.5.
        EXPECT_FLOAT_EQ(object.transform().localScale.y, row.expected.y);
        EXPECT_EQ(object.transform().localScale.z, row.expected.z);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SplashScale, ActsOnceOnItsFirstFrame) {
    SceneObject& object = splash({1, 1, 1}, &wide);
    frame();
    ASSERT_EQ(object.transform().localScale, (Vec3{1.5f, 1.5f, 1}));
    // A splash starting on this display would get 2, as in the "wider" row above. Staying at 1.5
    // over three more frames shows that the scale is neither recomputed nor multiplied again.
    display(1600, 900);
    frames(3);
    EXPECT_EQ(object.transform().localScale, (Vec3{1.5f, 1.5f, 1}));
}

TEST_F(SplashScale, WithoutATextureOfSizeOrAScalerNothingChanges) {
    SceneObject& noImage = splash({2, 2, 2}, nullptr);
    SceneObject& zeroSize = child("zero");
    zeroSize.transform().localScale = {2, 2, 2};
    // With a width of 0 the horizontal ratio would be 800 / 0, so this texture has to be treated
    // like a missing one.
    zeroSize.addComponent<platform::RawImage>().setTexture(&empty);
    zeroSize.addComponent<UISplashScale>();
    SceneObject& noTexture = child("none");
    noTexture.transform().localScale = {2, 2, 2};
    noTexture.addComponent<platform::RawImage>();
    noTexture.addComponent<UISplashScale>();
    // Has a usable texture, so the missing scaler is the only thing that can stop it from being
    // scaled.
    SceneObject& away = world.createObject("away");  // no canvas scaler above
    away.transform().localScale = {2, 2, 2};
    away.addComponent<platform::RawImage>().setTexture(&wide);
    away.addComponent<UISplashScale>();
    frame();
    for (SceneObject* object : {&noImage, &zeroSize, &noTexture, &away}) {
        SCOPED_TRACE(object->name());
        EXPECT_EQ(object->transform().localScale, (Vec3{2, 2, 2}));
    }
    // These cases are accepted silently: nothing is logged for any of the four objects.
    EXPECT_TRUE(log.lines().empty());
}

// ---- Gradient3 and EmptyUI ----------------------------------------------------

// A graphic whose mesh is given by the test: quads by corner heights, or loose
// triangles.
class ShapeGraphic : public platform::Graphic {
public:
    // Each entry must hold two heights, as both are read by index. The quads are 10 wide and stand
    // side by side from x = 0.
    std::vector<std::vector<float>> quadsByHeight;  // each: bottom y, top y
    // One or two heights left over at the end are ignored.
    std::vector<float> triangleHeights;             // three per triangle

protected:
    // Adds nothing when both lists are empty, which is how a test gets a mesh without vertices.
    void OnPopulateMesh(platform::MeshBuilder& mesh) override {
        const Color32 white{255, 255, 255, 255};
        float x = 0;
        for (const auto& q : quadsByHeight) {
            // Corners go bottom-left, top-left, top-right, bottom-right, so the colours expected
            // from a quad depend on this order.
            platform::UIVertex quad[4] = {{{x, q[0], 0}, white, {0, 0}},
                                          {{x, q[1], 0}, white, {0, 1}},
                                          {{x + 10, q[1], 0}, white, {1, 1}},
                                          {{x + 10, q[0], 0}, white, {1, 0}}};
            mesh.addQuad(quad);
            x += 10;
        }
        for (std::size_t i = 0; i + 2 < triangleHeights.size(); i += 3) {
            // Indices count from the start of the whole mesh, so they are offset by the vertices
            // already added by quads and earlier triangles.
            const int first = mesh.currentVertCount();
            for (std::size_t k = 0; k < 3; ++k)
                mesh.addVert({static_cast<float>(k), triangleHeights[i + k], 0}, white,
                             {0.5f, 0.5f});
            mesh.addTriangle(first, first + 1, first + 2);
        }
    }
};

class Gradient : public ::testing::Test {
protected:
    void SetUp() override { registerUiAdaptComponents(); }

    // A Gradient3 made the way a scene makes it.
    Gradient3& gradient(SceneObject& on, const char* fields) {
        // Going through the registry applies the JSON fields with the same setters a document
        // uses, so bad values are logged here as well. The cast holds because the type is made
        // under the name "Gradient3"; the object takes over ownership.
        auto made =
            platform::ComponentRegistry::shared().make("Gradient3", platform::Json::parse(fields));
        return static_cast<Gradient3&>(on.addComponent(std::move(made)));
    }

    std::vector<Color32> colours(const platform::Graphic& g) {
        std::vector<Color32> out;
        for (const auto& v : g.mesh().vertices())
            out.push_back(v.color);
        return out;
    }

    // Members are constructed in this order and destroyed in reverse, so log exists before world
    // and outlives it, and object can be created from a world that is ready.
    platform::CapturingLogSink log;
    platform::World world;
    SceneObject& object = world.createObject("graphic");
};

// These two are also Gradient3's defaults, black at the bottom and white at the top, which the
// test with ill-typed colours relies on.
constexpr Color32 kBlack{0, 0, 0, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

TEST_F(Gradient, ColoursAQuadFromBottomToTopAsATriangleStream) {
    auto& rt = object.addComponent<platform::RectTransform>();
    rt.setSizeDelta({100, 100});  // a quad from y = -50 to y = 50
    auto& graphic = object.addComponent<platform::Graphic>();
    gradient(object, R"({"bottomColor": [0, 0, 0, 255], "topColor": [255, 255, 255, 255]})");
    graphic.rebuild();
    // The quad's triangles (0, 1, 2) and (2, 3, 0) over the corners
    // bottom-left, top-left, top-right, bottom-right.
    const std::vector<Color32> expected = {kBlack, kWhite, kWhite, kWhite, kBlack, kBlack};
    EXPECT_EQ(colours(graphic), expected);
    ASSERT_EQ(graphic.mesh().currentIndexCount(), 6);
    // The four corners become six separate vertices, with corners 0 and 2 repeated, so index i
    // simply refers to vertex i.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(graphic.mesh().indices()[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(graphic.mesh().vertex(1).uv0, (platform::Vec2{0, 1})) << "other attributes stay";
    EXPECT_EQ(graphic.mesh().vertex(1).position, (Vec3{-50, 50, 0}));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Gradient, InterpolatesEachChannelTruncated) {
    auto& graphic = object.addComponent<ShapeGraphic>();
    // The lowest height is -50 and the highest 50, taken over both triangles, so t = (y + 50) /
    // 100. For y = 12.5, t is 0.625 and green is 200 - 100 × 0.625 = 137.5, cut to 137.
    graphic.triangleHeights = {-50, 0, 50, -25, 25, 12.5f};
    gradient(object, R"({"bottomColor": [10, 200, 0, 0], "topColor": [250, 100, 255, 255]})");
    graphic.rebuild();
    // t = 0, 0.5, 1, 0.25, 0.75, 0.625; each channel bottom + (top - bottom) × t, truncated.
    const std::vector<Color32> expected = {{10, 200, 0, 0},      {130, 150, 127, 127},
                                           {250, 100, 255, 255}, {70, 175, 63, 63},
                                           {190, 125, 191, 191}, {160, 137, 159, 159}};
    EXPECT_EQ(colours(graphic), expected);

    // Both gradients now act on the graphic. The second replaces the first one's colours instead
    // of blending with them: vertex 1 was (130, 150, 127, 127) and becomes plain grey with full
    // alpha.
    gradient(object, R"({})");  // a second one: black to white over the same heights
    graphic.rebuild();
    EXPECT_EQ(graphic.mesh().vertex(1).color, (Color32{127, 127, 127, 255}))
        << "a vertex at y = 0 between -50 and 50";
}

TEST_F(Gradient, AFlatMeshTakesTheBottomColour) {
    auto& graphic = object.addComponent<ShapeGraphic>();
    // All heights are equal, so the height range is 0 and t would be 0 / 0. The bottom colour is
    // the defined result here.
    graphic.quadsByHeight = {{5, 5}, {5, 5}};
    gradient(object, R"({"bottomColor": [1, 2, 3, 4], "topColor": [9, 9, 9, 9]})");
    graphic.rebuild();
    EXPECT_EQ(graphic.mesh().currentVertCount(), 12) << "two quads, six vertices each";
    EXPECT_EQ(colours(graphic), std::vector<Color32>(12, Color32{1, 2, 3, 4}));

    SceneObject& same = world.createObject("same");
    auto& other = same.addComponent<ShapeGraphic>();
    // Here the heights differ but the colours do not, so interpolation must return exactly the
    // same colour at both ends.
    other.quadsByHeight = {{0, 10}};
    gradient(same, R"({"bottomColor": [7, 8, 9, 10], "topColor": [7, 8, 9, 10]})");
    other.rebuild();
    EXPECT_EQ(colours(other), std::vector<Color32>(6, Color32{7, 8, 9, 10}));
}

TEST_F(Gradient, EmptyVertexDataStaysEmpty) {
    auto& graphic = object.addComponent<ShapeGraphic>();
    // With no vertices there is no lowest or highest height to start from, and the rebuild must
    // still leave an empty mesh.
    gradient(object, R"({})");
    graphic.rebuild();
    EXPECT_EQ(graphic.mesh().currentVertCount(), 0);
    EXPECT_EQ(graphic.mesh().currentIndexCount(), 0);
}

TEST_F(Gradient, IllTypedColoursAreLoggedAndTheDefaultsKept) {
    object.addComponent<platform::RectTransform>();
    auto& graphic = object.addComponent<platform::Graphic>();
    Gradient3& g = gradient(object, R"({"topColor": [256, 0, 0, 0], "bottomColor": "red"})");
    EXPECT_EQ(g.topColor(), kWhite);
    EXPECT_EQ(g.bottomColor(), kBlack);
    // One error per rejected field: 256 is just above the channel limit of 255, and a string is
    // not a list. The component is still attached and colours the graphic's quad, giving six
    // vertices.
    EXPECT_EQ(log.errors().size(), 2u);
    graphic.rebuild();
    EXPECT_EQ(graphic.mesh().currentVertCount(), 6);
}

TEST_F(Gradient, EmptyUIHasNoVerticesAfterEveryRebuild) {
    // At this size a plain Graphic yields a quad, as in the first gradient test, so the empty mesh
    // comes from EmptyUI and not from an empty rectangle.
    object.addComponent<platform::RectTransform>().setSizeDelta({100, 100});
    auto& empty = object.addComponent<EmptyUI>();
    gradient(object, R"({})");
    // The second pass shows that nothing builds up between rebuilds, even with a gradient attached
    // to the same object.
    for (int i = 0; i < 2; ++i) {
        empty.rebuild();
        EXPECT_EQ(empty.mesh().currentVertCount(), 0);
        EXPECT_EQ(empty.mesh().currentIndexCount(), 0);
    }
    EXPECT_TRUE(empty.raycastTarget) << "still a touch area";
}

}  // namespace
}  // namespace keel::test
