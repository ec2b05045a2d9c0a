#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aspect_fixture.h"
#include "platform/ui/rect_transform.h"
#include "ui_adapt/position_components.h"
#include "ui_adapt/scale_components.h"
#include "ui_adapt/size_components.h"

namespace keel::test {
namespace {

using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

// Against the reference 800 x 600: equal 800 x 600 (a = 1); wider 1600 x 900
// (rx 2, ry 1.5); narrower 900 x 900 (rx 1.125, ry 1.5, rx / ry = 0.75). Both
// of the last give a = 4/3, in single precision 1.3333334.
struct Display {
    const char* name;
    int width, height;
};
constexpr Display kEqual{"equal", 800, 600};
constexpr Display kWider{"wider", 1600, 900};
constexpr Display kNarrower{"narrower", 900, 900};

// A member on "item" below a root, after one frame on the display, each on a
// stage of its own.
struct Case {
    explicit Case(const Display& d) { display(d.width, d.height); }
    template <class Fn>
    SceneObject& run(Fn setup) {
        stage.addRoot();
        SceneObject& item = stage.child("item");
        setup(item);
        stage.frame();
        return item;
    }
    UiStage stage;
};

void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

using AddMember = std::function<void(SceneObject&)>;
struct Row {
    const char* member;
    AddMember add;
    Display display;
    Vec3 expected;
};

class DependentRules : public AspectFixture {};

// Base scale (3, 6, 5); a × 3 = 4, a × 6 = 8.
TEST_F(DependentRules, ScaleMembers) {
    auto fixed = [](std::int32_t type) -> AddMember {
        return [type](SceneObject& o) { o.addComponent<UIFixedScale>().m_type = type; };
    };
    const AddMember bg = [](SceneObject& o) { o.addComponent<UIBgScale>(); };
    const AddMember bg2 = [](SceneObject& o) { o.addComponent<UIBgScale2>(); };
    const Row rows[] = {
        {"UIBgScale", bg, kEqual, {3, 6, 5}},
        {"UIBgScale", bg, kWider, {4, 8, 5}},
        {"UIBgScale", bg, kNarrower, {4, 8, 5}},
        {"UIBgScale2", bg2, kEqual, {3, 6, 5}},
        {"UIBgScale2", bg2, kWider, {4, 6, 5}},
        {"UIBgScale2", bg2, kNarrower, {3, 8, 5}},
        {"UIFixedScale WidthFixed", fixed(1), kEqual, {3, 6, 5}},
        {"UIFixedScale WidthFixed", fixed(1), kWider, {4, 8, 5}},
        {"UIFixedScale WidthFixed", fixed(1), kNarrower, {3, 6, 5}},
        {"UIFixedScale HeightFixed", fixed(2), kEqual, {3, 6, 5}},
        {"UIFixedScale HeightFixed", fixed(2), kWider, {3, 6, 5}},
        {"UIFixedScale HeightFixed", fixed(2), kNarrower, {4, 8, 5}},
        {"UIFixedScale 0", fixed(0), kWider, {3, 6, 5}},
        {"UIFixedScale 0", fixed(0), kNarrower, {4, 8, 5}},
        {"UIFixedScale 3", fixed(3), kWider, {3, 6, 5}},
        {"UIFixedScale 3", fixed(3), kNarrower, {4, 8, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.member) + " " + row.display.name);
        Case c(row.display);
        SceneObject& item = c.run([&](SceneObject& o) {
            o.transform().localScale = {3, 6, 5};
            row.add(o);
        });
        expectNear(item.transform().localScale, row.expected);
    }
}

// Base position (30, -60, 7); a × 30 = 40, a × -60 = -80; with the ratio 0.5,
// sqrt(4/3) × 30 = 34.641016 and sqrt(4/3) × -60 = -69.282032.
TEST_F(DependentRules, PositionMembers) {
    auto position = [](float ratio, bool scaleX, bool scaleY) -> AddMember {
        return [=](SceneObject& o) {
            auto& p = o.addComponent<UIPositionScale>();
            p.ratio = ratio;
            p.m_scaleX = scaleX;
            p.m_scaleY = scaleY;
        };
    };
    const AddMember button = [](SceneObject& o) { o.addComponent<UIButtonScale>(); };
    const AddMember button2 = [](SceneObject& o) { o.addComponent<UIButtonScale2>(); };
    const AddMember button2Ratio1 = [](SceneObject& o) {
        o.addComponent<UIButtonScale2>().ratio = 1;
    };
    const Row rows[] = {
        {"UIButtonScale", button, kEqual, {30, -60, 7}},
        {"UIButtonScale", button, kWider, {40, -60, 7}},
        {"UIButtonScale", button, kNarrower, {30, -80, 7}},
        {"UIButtonScale2", button2, kEqual, {30, -60, 7}},
        {"UIButtonScale2", button2, kWider, {34.641016f, -60, 7}},
        {"UIButtonScale2", button2, kNarrower, {30, -69.282032f, 7}},
        {"UIButtonScale2 ratio 1", button2Ratio1, kWider, {40, -60, 7}},
        {"UIPositionScale", position(0.5f, true, true), kEqual, {30, -60, 7}},
        {"UIPositionScale", position(0.5f, true, true), kWider, {34.641016f, -60, 7}},
        {"UIPositionScale", position(0.5f, true, true), kNarrower, {30, -69.282032f, 7}},
        {"UIPositionScale no x", position(0.5f, false, true), kWider, {30, -60, 7}},
        {"UIPositionScale no x", position(0.5f, false, true), kNarrower, {30, -69.282032f, 7}},
        {"UIPositionScale no y", position(0.5f, true, false), kWider, {34.641016f, -60, 7}},
        {"UIPositionScale no y", position(0.5f, true, false), kNarrower, {30, -60, 7}},
        {"UIPositionScale ratio 2", position(2.0f, true, true), kWider, {53.333336f, -60, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.member) + " " + row.display.name);
        Case c(row.display);
        SceneObject& item = c.run([&](SceneObject& o) {
            o.transform().localPosition = {30, -60, 7};
            row.add(o);
        });
        expectNear(item.transform().localPosition, row.expected);
    }
}

// A viewport of 400 x 300 at (20, 10): Horizontal scales the width by rx / ry
// and moves back by half of the change, Vertical the height by ry / rx.
TEST_F(DependentRules, ScrollViewportGrowsAlongItsAxis) {
    struct ScrollRow {
        std::int32_t type;
        Display display;
        Vec2 size;
        Vec3 position;
    } const rows[] = {
        {1, kEqual, {400, 300}, {20, 10, 0}},
        {1, kNarrower, {300, 300}, {70, 10, 0}},               // r 0.75
        {1, kWider, {533.33337f, 300}, {-46.666687f, 10, 0}},  // r 4/3
        {2, kEqual, {400, 300}, {20, 10, 0}},
        {2, kNarrower, {400, 400}, {20, -40, 0}},  // r 4/3
        {2, kWider, {400, 225}, {20, 47.5f, 0}},   // r 0.75
        {0, kWider, {400, 225}, {20, 47.5f, 0}},   // any other type: Vertical
    };
    for (const ScrollRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " " + row.display.name);
        Case c(row.display);
        SceneObject& item = c.run([&](SceneObject& o) {
            auto& rt = o.addComponent<platform::RectTransform>();
            rt.setSizeDelta({400, 300});
            rt.setAnchoredPosition({20, 10});
            o.addComponent<UIScrollViewScale>().m_type = row.type;
        });
        const Vec2 size = platform::RectTransform::of(item)->sizeDelta();
        EXPECT_FLOAT_EQ(size.x, row.size.x);
        EXPECT_FLOAT_EQ(size.y, row.size.y);
        expectNear(item.transform().localPosition, row.position);
    }
}

// Size delta (100, 60); a × 100 = 133.33334, a × 60 = 80, a² × 100 = 177.77779.
TEST_F(DependentRules, SizeScaleStretchesItsSizeDelta) {
    struct SizeRow {
        const char* name;
        float ratio;
        bool width, height;
        Display display;
        Vec2 size;
    } const rows[] = {
        {"default", 1, true, true, kEqual, {100, 60}},
        {"default", 1, true, true, kWider, {133.33334f, 60}},
        {"default", 1, true, true, kNarrower, {100, 80}},
        {"ratio 2", 2, true, true, kWider, {177.77779f, 60}},
        {"no width", 1, false, true, kWider, {100, 60}},
        {"no width", 1, false, true, kNarrower, {100, 80}},
        {"no height", 1, true, false, kNarrower, {100, 60}},
    };
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.display.name);
        Case c(row.display);
        SceneObject& item = c.run([&](SceneObject& o) {
            o.addComponent<platform::RectTransform>().setSizeDelta({100, 60});
            auto& s = o.addComponent<UISizeScale>();
            s.m_ratio = row.ratio;
            s.m_scaleWidth = row.width;
            s.m_scaleHeight = row.height;
        });
        const Vec2 size = platform::RectTransform::of(item)->sizeDelta();
        EXPECT_FLOAT_EQ(size.x, row.size.x);
        EXPECT_FLOAT_EQ(size.y, row.size.y);
    }
}

// The members on a rect transform anchored at the centre of a 400 x 300 panel,
// base position (30, -60, 7), on the wider display: the panel's resize lays
// the item out again, and the adapted position stays (the members take no
// step for it, so a lost position would stay lost).
TEST_F(DependentRules, AParentsResizeKeepsTheAdaptedPosition) {
    const AddMember button = [](SceneObject& o) { o.addComponent<UIButtonScale>(); };
    const AddMember button2 = [](SceneObject& o) { o.addComponent<UIButtonScale2>().ratio = 1; };
    const AddMember position = [](SceneObject& o) { o.addComponent<UIPositionScale>().ratio = 1; };
    const AddMember scroll = [](SceneObject& o) { o.addComponent<UIScrollViewScale>(); };
    const Row rows[] = {
        {"UIButtonScale", button, kWider, {40, -60, 7}},
        {"UIButtonScale2 ratio 1", button2, kWider, {40, -60, 7}},
        {"UIPositionScale ratio 1", position, kWider, {40, -60, 7}},
        // A 100 x 50 viewport, r 4/3: 30 - (133.33334 - 100) / 2.
        {"UIScrollViewScale", scroll, kWider, {13.333328f, -60, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.member);
        Case c(row.display);
        SceneObject& item = c.run([&](SceneObject& o) {
            auto& panel = c.stage.child("panel").addComponent<platform::RectTransform>();
            panel.setSizeDelta({400, 300});
            o.setParent(&panel.sceneObject());
            auto& rect = o.addComponent<platform::RectTransform>();
            rect.setSizeDelta({100, 50});
            rect.setAnchoredPosition({30, -60});
            o.transform().localPosition.z = 7;
            row.add(o);
        });
        expectNear(item.transform().localPosition, row.expected);
        const Vec3 adapted = item.transform().localPosition;

        platform::RectTransform::of(*item.parent())->setSizeDelta({600, 500});
        c.stage.frames(2);
        EXPECT_EQ(item.transform().localPosition, adapted);
        const Vec2 anchored = platform::RectTransform::of(item)->anchoredPosition();
        EXPECT_EQ(anchored, (Vec2{adapted.x, adapted.y}));
    }
}

// ---- re-application from the scripts' side ----------------------------------

TEST_F(DependentRules, SetRatioAppliesAtOnceAndKeepsTheCount) {
    display(kWider.width, kWider.height);
    addRoot();
    SceneObject& item = child("item");
    item.transform().localPosition = {30, -60, 7};
    auto& p = item.addComponent<UIPositionScale>();
    p.SetRatio(1.0f);
    EXPECT_EQ(item.transform().localPosition, (Vec3{30, -60, 7})) << "no root known yet";
    frame();
    expectNear(item.transform().localPosition, {40, -60, 7});
    EXPECT_EQ(p.refreshTimes(), 1u) << "the first step used the stored ratio";

    p.SetRatio(0.0f);
    EXPECT_EQ(item.transform().localPosition, (Vec3{30, -60, 7})) << "a^0 = 1: the base";
    EXPECT_EQ(p.refreshTimes(), 1u);
    display(1601, 900);
    frame();
    EXPECT_EQ(p.refreshTimes(), 2u);
    EXPECT_EQ(item.transform().localPosition, (Vec3{30, -60, 7})) << "later steps keep ratio 0";
}

TEST_F(DependentRules, ResetPositionTakesTheSpreadPositionAsTheBase) {
    display(kWider.width, kWider.height);
    addRoot();
    SceneObject& item = child("item");
    item.transform().localPosition = {30, -60, 7};
    auto& button = item.addComponent<UIButtonScale>();
    frame();
    expectNear(item.transform().localPosition, {40, -60, 7});
    button.ResetPosition();
    EXPECT_EQ(button.refreshTimes(), 1u);
    display(1600, 901);
    frame();
    // rx 2, ry 1.5016667: a = 1.3318535; from the new base 40.
    EXPECT_FLOAT_EQ(item.transform().localPosition.x, 40.0f * (2.0f / (901.0f / 600.0f)));
}

TEST_F(DependentRules, AStepUndoesMovesOfOtherCodeOnItsAxes) {
    display(kWider.width, kWider.height);
    addRoot();
    SceneObject& item = child("item");
    item.transform().localPosition = {30, -60, 7};
    item.addComponent<UIPositionScale>().m_scaleX = false;
    frame();
    item.transform().localPosition = {1, 2, 3};
    display(1700, 900);
    frame();
    EXPECT_EQ(item.transform().localPosition, (Vec3{30, -60, 7}));
}

TEST_F(DependentRules, SizeScaleRefreshStepsEvenWhenItsCountIsNotBehind) {
    addRoot();
    SceneObject& item = child("item");
    item.addComponent<platform::RectTransform>().setSizeDelta({100, 60});
    auto& size = item.addComponent<UISizeScale>();
    frame();
    UI_AutoAspect& root = *ui.getComponent<UI_AutoAspect>();
    ASSERT_EQ(root.m_refreshTimes, 1u);
    ASSERT_EQ(size.refreshTimes(), 1u);

    size.Refresh();
    size.Refresh();
    EXPECT_EQ(size.refreshTimes(), 3u);
    for (std::uint32_t expected : {3u, 3u, 4u}) {
        display(800 + static_cast<int>(root.m_refreshTimes), 600);
        frame();
        EXPECT_EQ(size.refreshTimes(), expected) << "root at " << root.m_refreshTimes;
    }

    platform::RectTransform::of(item)->setSizeDelta({10, 10});
    display(kNarrower.width, kNarrower.height);
    size.Refresh(2.0f);
    EXPECT_EQ(size.m_ratio, 2.0f);
    // The size recorded at creation stays the base: 60 × (4/3)² = 106.66667.
    EXPECT_FLOAT_EQ(platform::RectTransform::of(item)->sizeDelta().y, 106.66667f);
    EXPECT_EQ(platform::RectTransform::of(item)->sizeDelta().x, 100.0f);
}

TEST_F(DependentRules, WithoutARectTransformTheSizeMembersLogAndStillCount) {
    addRoot();
    auto& scroll = child("scroll").addComponent<UIScrollViewScale>();
    auto& size = child("size").addComponent<UISizeScale>();
    const std::vector<std::string> atCreation = {
        "you should add this script to scrollview viewport !",
        "UISizeScale on 'size': the scene object must carry a RectTransform"};
    EXPECT_EQ(log.errors(), atCreation);
    frame();
    EXPECT_EQ(scroll.refreshTimes(), 1u);
    EXPECT_EQ(size.refreshTimes(), 1u);
    log.clear();
    size.Refresh();
    EXPECT_EQ(log.errors(), std::vector<std::string>{atCreation[1]});
    EXPECT_EQ(size.refreshTimes(), 1u) << "Refresh stops before its step";
}

// The mend: scripts re-applying a rule under a root whose scaler is gone get
// one error line, and nothing changes.
TEST_F(DependentRules, ReApplyingWithTheScalerGoneIsOneErrorLine) {
    display(kWider.width, kWider.height);
    addRoot();
    SceneObject& item = child("item");
    item.transform().localPosition = {30, -60, 7};
    auto& p = item.addComponent<UIPositionScale>();
    item.addComponent<platform::RectTransform>().setSizeDelta({100, 60});
    auto& size = item.addComponent<UISizeScale>();
    frame();
    const Vec3 applied = item.transform().localPosition;
    world.destroy(scaler);
    frame();
    log.clear();

    p.SetRatio(1.0f);
    p.SetRatio(2.0f);
    size.Refresh();
    size.Refresh(3.0f);
    EXPECT_EQ(item.transform().localPosition, applied);
    EXPECT_FLOAT_EQ(platform::RectTransform::of(item)->sizeDelta().x, 133.33334f);
    const std::vector<std::string> expected = {
        "UIPositionScale on 'item': the canvas scaler of its UI_AutoAspect is missing or "
        "destroyed; nothing applied",
        "UISizeScale on 'item': the canvas scaler of its UI_AutoAspect is missing or "
        "destroyed; nothing applied"};
    EXPECT_EQ(log.errors(), expected);
}

}  // namespace
}  // namespace keel::test
