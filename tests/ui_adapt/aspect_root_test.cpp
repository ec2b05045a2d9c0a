#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aspect_fixture.h"
#include "ui_adapt/scale_components.h"
#include "ui_adapt/size_components.h"

namespace keel::test {
namespace {

using platform::Vec3;

class AspectRoot : public AspectFixture {};

// Base scale (2, 4, 3); reference 800 x 600. Each row is one frame after the
// display was set.
TEST_F(AspectRoot, ScalesDownOnlyOnARelativelyNarrowerDisplay) {
    UI_AutoAspect& root = addRoot({2.0f, 4.0f, 3.0f});
    struct Row {
        int width, height;
        Vec3 scale;
        std::uint32_t count;
    } const rows[] = {
        {800, 600, {2.0f, 4.0f, 3.0f}, 1},    // equal aspects count as narrower, k = 1
        {900, 900, {1.5f, 3.0f, 3.0f}, 2},    // rx 1.125, ry 1.5: k = 0.75
        {1600, 900, {2.0f, 4.0f, 3.0f}, 3},   // rx 2, ry 1.5: wider, base scale
        {900, 900, {1.5f, 3.0f, 3.0f}, 4},    // back again, from the base
        {900, 900, {1.5f, 3.0f, 3.0f}, 4},    // no change, no refresh
        {1600, 1200, {2.0f, 4.0f, 3.0f}, 5},  // the reference's aspect at twice the size
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        display(row.width, row.height);
        frame();
        EXPECT_EQ(ui.transform().localScale, row.scale);
        EXPECT_EQ(root.m_refreshTimes, row.count);
        EXPECT_EQ(root.seenWidth(), row.width);
        EXPECT_EQ(root.seenHeight(), row.height);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AspectRoot, EachChangeOfWidthOrHeightIsOneRefresh) {
    UI_AutoAspect& root = addRoot();
    EXPECT_EQ(root.m_refreshTimes, 0u) << "nothing before the first frame";
    EXPECT_EQ(root.seenWidth(), 0);
    frame();
    EXPECT_EQ(root.m_refreshTimes, 1u) << "the first frame refreshes once";
    frames(3);
    EXPECT_EQ(root.m_refreshTimes, 1u);

    display(801, 600);
    frame();
    EXPECT_EQ(root.m_refreshTimes, 2u) << "width only";
    display(801, 601);
    frame();
    EXPECT_EQ(root.m_refreshTimes, 3u) << "height only";
    display(800, 600);
    frame();
    EXPECT_EQ(root.m_refreshTimes, 4u) << "both back";
    frames(2);
    EXPECT_EQ(root.m_refreshTimes, 4u);
}

TEST_F(AspectRoot, UsesTheScalerItWasGivenBeforeLookingUp) {
    platform::SceneObject& other = world.createObject("Other");
    auto& given = other.addComponent<platform::CanvasScaler>();
    given.referenceResolution = {400.0f, 600.0f};
    UI_AutoAspect& root = addRoot();
    root.canvasScaler = &given;
    // Against the given 400 x 600: rx 1, ry 1.5, k = 2/3 (the canvas's own
    // 800 x 600 would give rx 0.5, k = 1/3).
    display(400, 900);
    frame();
    EXPECT_FLOAT_EQ(ui.transform().localScale.x, 1.0f / 1.5f);
    EXPECT_EQ(root.canvasScaler.get(), &given);
}

TEST_F(AspectRoot, WithoutAScalerItWritesOneInfoLineAndStaysInert) {
    world.destroy(scaler);
    frame();
    ui.transform().localScale = {2.0f, 2.0f, 2.0f};
    UI_AutoAspect& root = ui.addComponent<UI_AutoAspect>();
    auto& bg = child("bg").addComponent<UIBgScale>();
    auto& size = child("size").addComponent<UISizeScale>();
    log.clear();
    display(900, 900);
    frame();
    display(1600, 900);
    frames(3);
    EXPECT_EQ(log.infos(), std::vector<std::string>{"canvas scaler is null"});
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(root.m_refreshTimes, 0u);
    EXPECT_EQ(ui.transform().localScale, (Vec3{2.0f, 2.0f, 2.0f}));
    EXPECT_EQ(bg.refreshTimes(), 0u);
    EXPECT_EQ(size.refreshTimes(), 0u);
    EXPECT_EQ(bg.sceneObject().transform().localScale, (Vec3{1.0f, 1.0f, 1.0f}));
}

// A scaler destroyed after the first frame: the root stops refreshing with one
// error line, and a dependent that is behind applies nothing; no crash.
TEST_F(AspectRoot, AScalerDestroyedLaterStopsTheRefreshesWithOneErrorLine) {
    UI_AutoAspect& root = addRoot();
    frame();
    ASSERT_EQ(root.m_refreshTimes, 1u);
    world.destroy(scaler);
    frame();
    auto& bg = child("bg").addComponent<UIBgScale>();
    display(900, 900);
    frames(3);
    EXPECT_EQ(root.m_refreshTimes, 1u);
    EXPECT_EQ(ui.transform().localScale, (Vec3{1.0f, 1.0f, 1.0f}));
    // The dependent's first-frame step runs before the root's watch.
    const std::vector<std::string> expected = {
        "UIBgScale on 'bg': the canvas scaler of its UI_AutoAspect is missing or destroyed; "
        "nothing applied",
        "UI_AutoAspect on 'UI': its canvas scaler was destroyed; no refresh"};
    EXPECT_EQ(log.errors(), expected);
    EXPECT_EQ(bg.refreshTimes(), 1u) << "the step is taken, the rule changes nothing";
    EXPECT_EQ(bg.sceneObject().transform().localScale, (Vec3{1.0f, 1.0f, 1.0f}));
}

TEST_F(AspectRoot, AScalerWithoutAPositiveReferenceResolutionAppliesNothing) {
    scaler.referenceResolution = {0.0f, 600.0f};
    UI_AutoAspect& root = addRoot({2.0f, 2.0f, 2.0f});
    frames(3);
    EXPECT_EQ(root.m_refreshTimes, 0u);
    EXPECT_EQ(ui.transform().localScale, (Vec3{2.0f, 2.0f, 2.0f}));
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"UI_AutoAspect on 'UI': the canvas scaler's reference "
                                       "resolution is not a positive size; no refresh"});
    scaler.referenceResolution = {800.0f, 600.0f};
    frame();
    EXPECT_EQ(root.m_refreshTimes, 1u) << "usable again: the next watch refreshes";
}

// ---- the dependents' protocol ----------------------------------------------

TEST_F(AspectRoot, ADependentCatchesUpOneStepPerFrame) {
    UI_AutoAspect& root = addRoot();
    frame();
    display(900, 900);
    frame();
    display(800, 600);
    frame();
    ASSERT_EQ(root.m_refreshTimes, 3u);

    auto& bg = child("bg").addComponent<UIBgScale>();
    frame();
    EXPECT_EQ(bg.refreshTimes(), 2u) << "first-frame call and per-frame call";
    frame();
    EXPECT_EQ(bg.refreshTimes(), 3u);
    frames(2);
    EXPECT_EQ(bg.refreshTimes(), 3u);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AspectRoot, ADependentCalledBeforeTheRootFollowsInTheSameFrame) {
    auto& bg = child("bg").addComponent<UIBgScale>();
    // The root is added later, so its calls come after the dependent's.
    UI_AutoAspect& root = addRoot();
    display(900, 900);
    frame();
    EXPECT_EQ(root.m_refreshTimes, 1u);
    EXPECT_EQ(bg.refreshTimes(), 1u) << "stepped in its per-frame call";
    const float a = 1.5f / 1.125f;
    EXPECT_EQ(bg.sceneObject().transform().localScale, (Vec3{a, a, 1.0f}));
    display(1600, 900);
    frame();
    EXPECT_EQ(root.m_refreshTimes, 2u);
    EXPECT_EQ(bg.refreshTimes(), 1u) << "its per-frame call ran before the root's";
    frame();
    EXPECT_EQ(bg.refreshTimes(), 2u) << "follows in the next frame";
}

TEST_F(AspectRoot, ADependentWithoutARootLogsOnceThenFindsOneSilently) {
    platform::SceneObject& lone = world.createObject("lone");
    auto& bg = world.createObject("bg", &lone).addComponent<UIBgScale>();
    platform::SceneObject& sized = world.createObject("size", &lone);
    sized.addComponent<platform::RectTransform>();
    sized.addComponent<UISizeScale>();
    frames(3);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"root go must add UI_AutoAspect"})
        << "none for UISizeScale";
    EXPECT_EQ(bg.refreshTimes(), 0u);

    lone.setParent(&ui);
    addRoot();
    display(900, 900);
    frame();
    EXPECT_EQ(bg.refreshTimes(), 1u);
    EXPECT_EQ(log.errors().size(), 1u) << "the later look-ups are silent";
}

TEST_F(AspectRoot, ADependentWhoseRootGoesKeepsItsValuesAndItsCount) {
    UI_AutoAspect& first = addRoot();
    auto& bg = child("bg").addComponent<UIBgScale>();
    display(900, 900);
    frame();
    display(800, 600);
    frame();
    display(900, 900);
    frame();
    ASSERT_EQ(bg.refreshTimes(), 3u);
    const Vec3 applied = bg.sceneObject().transform().localScale;

    world.destroy(first);
    frame();
    display(1600, 900);
    frame();
    EXPECT_EQ(bg.sceneObject().transform().localScale, applied);

    UI_AutoAspect& second = ui.addComponent<UI_AutoAspect>();
    frame();  // the new root's first refresh: count 1, below the dependent's 3
    EXPECT_EQ(second.m_refreshTimes, 1u);
    EXPECT_EQ(bg.refreshTimes(), 3u);
    EXPECT_EQ(bg.sceneObject().transform().localScale, applied);
    for (int n : {2, 3}) {
        display(1600 + n, 900);
        frame();
        EXPECT_EQ(bg.refreshTimes(), 3u) << n;
    }
    display(1600, 900);
    frame();
    EXPECT_EQ(second.m_refreshTimes, 4u);
    frame();  // the new root's calls come after the dependent's
    EXPECT_EQ(bg.refreshTimes(), 4u) << "steps once the root has passed its count";
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
}  // namespace keel::test
