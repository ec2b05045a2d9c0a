/*
 * Checks what the UI system does at fixed points of a World's frame: scripted input arrives at the
 * start, and canvas sizes and dirty meshes follow in the rebuild phase. The graphic tests measure
 * this with rebuildCount(), which tells a skipped rebuild from a repeated one.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace keel::platform::testing {
namespace {

class CanvasRebuild : public UiFixture {};

TEST_F(CanvasRebuild, DirtyGraphicsFillTheirMeshOncePerFrame) {
    Graphic& g = *box("A", 0, 0, 100, 100).getComponent<Graphic>();
    EXPECT_EQ(g.rebuildCount(), 0u) << "nothing before the frame's rebuild phase";
    frame();
    EXPECT_EQ(g.rebuildCount(), 1u);
    EXPECT_EQ(g.mesh().currentVertCount(), 4);
    frame();
    EXPECT_EQ(g.rebuildCount(), 1u) << "a clean graphic is left alone";
    // Two changes before one frame cost a single rebuild, and the mesh shows the last colour.
    g.setColor({1, 0, 0, 1});
    g.setColor({0, 1, 0, 1});
    frame();
    EXPECT_EQ(g.rebuildCount(), 2u);
    EXPECT_EQ(g.mesh().vertex(0).color, (Color32{0, 255, 0, 255}));

    g.setEnabled(false);
    g.setColor({0, 0, 1, 1});
    frame();
    EXPECT_EQ(g.rebuildCount(), 2u) << "a disabled graphic waits";
    g.setEnabled(true);
    frame();
    EXPECT_EQ(g.rebuildCount(), 3u);
}

TEST_F(CanvasRebuild, RootCanvasesFollowTheDisplayInTheRebuildPhase) {
    Device::current().screenWidth = 1024;
    Device::current().screenHeight = 512;
    // Called directly, without a frame, so the new size can come only from this call.
    UiSystem::of(world).rebuildCanvases();
    EXPECT_EQ(RectTransform::of(*canvasObject)->size(), (Vec2{1024.0f, 512.0f}));
}

TEST_F(CanvasRebuild, EachWorldHasItsOwnSystemAndItGoesWithTheWorld) {
    UiSystem* first = &UiSystem::of(world);
    EXPECT_EQ(&UiSystem::of(world), first);
    {
        World other;
        // find() only looks and does not create a system. One exists once the canvas and the
        // graphic have been added.
        EXPECT_EQ(UiSystem::find(other), nullptr);
        SceneObject& root = other.createObject("Canvas");
        root.addComponent<Canvas>();
        SceneObject& child = other.createObject("G", &root);
        Graphic& g = child.addComponent<Graphic>();
        ASSERT_NE(UiSystem::find(other), nullptr);
        EXPECT_NE(UiSystem::find(other), first);
        other.step(0.125);
        EXPECT_EQ(g.rebuildCount(), 1u);
    }
    EXPECT_EQ(UiSystem::find(world), first);
}

TEST_F(CanvasRebuild, ScriptedInputArrivesAtTheStartOfItsFrame) {
    record(box("A", 0, 0, 200, 200));
    // Each entry starts with its frame number, and the list need not be sorted by it: the entry
    // for frame 2 stands between two for frame 3. The Move at an unchanged position adds nothing
    // to the record.
    UiSystem::of(world).setScriptedInput({{3, {PointerInput::Type::Up, {400, 300}, 0}},
                                          {2, {PointerInput::Type::Down, {400, 300}, 0}},
                                          {3, {PointerInput::Type::Move, {400, 300}, 0}}});
    frame();
    EXPECT_EQ(take(), std::vector<std::string>{});
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"A:Enter", "A:Select", "A:Down"}));
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"A:Up", "A:Click"}))
        << "events of one frame keep their order in the file";
}

}  // namespace
}  // namespace keel::platform::testing
