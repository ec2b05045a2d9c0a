/*
 * Checks how rectangles follow their parent, how a canvas scaler picks its factor, and how a size
 * change reaches child graphics, then tests the mesh builder and colour conversion by themselves.
 * The layout tests set the shared device's screen size and make a canvas on it, and the fixture
 * restores the device afterwards. No world step runs here, so the tests call apply(),
 * refreshArea() and rebuild() themselves where a result depends on them.
 */
#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace keel::platform {
namespace {

class UiLayout : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Device::current(); }
    void TearDown() override { Device::current() = saved_; }

    SceneObject& makeCanvas(int width, int height) {
        Device::current().screenWidth = width;
        Device::current().screenHeight = height;
        // The canvas comes after the screen size, from which its root rectangle is taken.
        SceneObject& root = world.createObject("Canvas");
        root.addComponent<Canvas>();
        return root;
    }

    World world;
    Device saved_;
};

TEST_F(UiLayout, ChildRectFollowsAnchorsPivotAndSizeDelta) {
    SceneObject& root = makeCanvas(800, 600);
    SceneObject& child = world.createObject("child", &root);
    auto& rt = child.addComponent<RectTransform>();

    rt.setAnchorMin({0.0f, 0.0f});
    rt.setAnchorMax({1.0f, 0.5f});
    // Added to the anchor box, not a size in itself: 800 - 100 = 700 wide and 300 + 20 = 320 high.
    // The pivot at the top left then puts the rectangle's lower left corner at (0, -320).
    rt.setSizeDelta({-100.0f, 20.0f});
    rt.setPivot({0.0f, 1.0f});
    rt.setAnchoredPosition({10.0f, 5.0f});

    // Parent rect: (-400, -300, 800, 600); anchor box x -400..400, y -300..0.
    EXPECT_EQ(rt.rect(), (Rect{0.0f, -320.0f, 700.0f, 320.0f}));
    // The pivot's reference point is the anchor box's top left, (-400, 0). Adding the anchored
    // position (10, 5) gives (-390, 5).
    EXPECT_EQ(child.transform().localPosition.x, -390.0f);
    EXPECT_EQ(child.transform().localPosition.y, 5.0f);
}

TEST_F(UiLayout, ScalerDividesTheRootRectByItsFactor) {
    SceneObject& root = makeCanvas(1600, 1200);
    auto& scaler = root.addComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {800.0f, 600.0f};
    scaler.apply();

    EXPECT_EQ(root.getComponent<Canvas>()->scaleFactor(), 2.0f);
    EXPECT_EQ(RectTransform::of(root)->size(), (Vec2{800.0f, 600.0f}));

    struct Case {
        float match;
        int width, height;
        float factor;
    };
    // A match of 0 uses the width alone, 1600 / 800 = 2, and 1 the height alone, 600 / 600 = 1.
    // Halfway, the ratios blend by geometric mean: 2 and 0.5 give 1, and 4 and 1 give 2, where a
    // plain average would give 1.25 and 2.5.
    for (Case c : {Case{0.0f, 1600, 600, 2.0f}, Case{1.0f, 1600, 600, 1.0f},
                   Case{0.5f, 1600, 300, 1.0f}, Case{0.5f, 3200, 600, 2.0f}}) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_FLOAT_EQ(scaler.scaleFor(float(c.width), float(c.height)), c.factor) << c.match;
    }
}

TEST_F(UiLayout, SizeChangeReachesChildrenAndMarksGraphicsDirty) {
    SceneObject& root = makeCanvas(800, 600);
    SceneObject& child = world.createObject("child", &root);
    auto& rt = child.addComponent<RectTransform>();
    rt.setAnchorMin({0.0f, 0.0f});
    rt.setAnchorMax({1.0f, 1.0f});
    rt.setSizeDelta({0.0f, 0.0f});
    auto& graphic = child.addComponent<Graphic>();
    graphic.rebuild();
    ASSERT_FALSE(graphic.verticesDirty());
    // The setup above may have counted changes already, so only the difference matters.
    auto before = rt.sizeChanges();

    Device::current().screenWidth = 1000;
    // Makes the canvas read the new width. The child is stretched over its parent with no size
    // delta, so it grows to 1000 as well, in exactly one counted change.
    root.getComponent<Canvas>()->refreshArea();

    EXPECT_EQ(rt.sizeChanges(), before + 1);
    EXPECT_EQ(rt.size(), (Vec2{1000.0f, 600.0f}));
    EXPECT_TRUE(graphic.verticesDirty());
    graphic.rebuild();
    ASSERT_EQ(graphic.mesh().currentVertCount(), 4);
    EXPECT_EQ(graphic.mesh().vertex(0).position, (Vec3{-500.0f, -300.0f, 0.0f}));
    EXPECT_EQ(graphic.mesh().vertex(2).position, (Vec3{500.0f, 300.0f, 0.0f}));
    EXPECT_EQ(graphic.mesh().indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
}

TEST(MeshBuilder, RefusesTrianglesOutsideItsVertices) {
    MeshBuilder mesh;
    mesh.addVert({}, {}, {});
    // With one vertex, 0 is the only valid index. One bad corner is enough to refuse the triangle,
    // and nothing of it may be stored.
    EXPECT_THROW(mesh.addTriangle(0, 0, 1), std::out_of_range);
    EXPECT_THROW(mesh.addTriangle(-1, 0, 0), std::out_of_range);
    EXPECT_TRUE(mesh.indices().empty());
}

TEST(MeshBuilder, TriangleStreamHasThreeVerticesPerTriangle) {
    MeshBuilder mesh;
    const UIVertex quad[4] = {
        {{0, 0, 0}, {}, {}}, {{0, 1, 0}, {}, {}}, {{1, 1, 0}, {}, {}}, {{1, 0, 0}, {}, {}}};
    mesh.addQuad(quad);
    std::vector<UIVertex> stream = mesh.triangleStream();
    ASSERT_EQ(stream.size(), 6u);
    // The quad's indices run 0, 1, 2, 2, 3, 0, so entry 3 of the stream is corner 2 and entry 5 is
    // corner 0 again.
    EXPECT_EQ(stream[3].position, (Vec3{1, 1, 0}));
    EXPECT_EQ(stream[5].position, (Vec3{0, 0, 0}));
    stream.push_back(stream[0]);  // an incomplete triangle is dropped
    // Replaces the four shared corners with one vertex per stream entry. Of the seven entries
    // given, the first six are kept and indexed in order.
    mesh.setTriangleStream(stream);
    EXPECT_EQ(mesh.currentVertCount(), 6);
    EXPECT_EQ(mesh.indices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(Color32, RoundsAndClampsChannels) {
    // 0.5 * 255 = 127.5 rounds up to 128. Values outside 0 to 1 are clamped, not wrapped.
    EXPECT_EQ(Color32::from({0.5f, -1.0f, 2.0f, 1.0f}), (Color32{128, 0, 255, 255}));
}

}  // namespace
}  // namespace keel::platform
