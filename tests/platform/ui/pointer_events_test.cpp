/*
 * Plays presses, moves and releases into a UI world and compares the events that receivers write
 * to a shared journal with the expected order. Boxes are placed by their offset from the canvas
 * centre and given a full recorder or a receiver for a few events. Each input runs one frame, and
 * take() then returns the lines written since the last call and empties the journal. The tests of
 * hit order, masks and coordinate mapping skip the input and query the UI directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/ui_raycast.h"
#include "ui_fixture.h"

namespace keel::platform::testing {
namespace {

using Journal = std::vector<std::string>;

class PointerEvents : public UiFixture {};

// Centre of the display: the canvas's origin.
constexpr float kX = 400.0f, kY = 300.0f;

TEST_F(PointerEvents, PressDragReleaseDeliversEachEventInOrder) {
    record(box("A", 0, 0, 200, 200));

    down(kX, kY);
    EXPECT_EQ(take(), (Journal{"A:Enter", "A:Select", "A:Down"}));
    move(kX + 9, kY);
    EXPECT_EQ(take(), Journal{}) << "below the drag threshold of 10 pixels";
    move(kX + 10, kY);
    EXPECT_EQ(take(), (Journal{"A:BeginDrag", "A:Drag"})) << "the drag starts at the threshold";
    move(kX + 30, kY);
    EXPECT_EQ(take(), (Journal{"A:Drag"}));
    up(kX + 30, kY);
    // One object took both the press and the drag, so the drag does not cost it the click. It is
    // also still under the pointer, so it receives its own drop.
    EXPECT_EQ(take(), (Journal{"A:Up", "A:Click", "A:Drop", "A:EndDrag"}));
    move(kX + 300, kY);
    EXPECT_EQ(take(), (Journal{"A:Exit"}));
}

TEST_F(PointerEvents, SelectedObjectGetsItsUpdateEveryFrame) {
    record(box("A", 0, 0, 200, 200));
    down(kX, kY);
    // Empties the journal, updates included, so that the next check counts the two bare frames
    // alone.
    take(true);
    frame();
    frame();
    EXPECT_EQ(take(true), (Journal{"A:UpdateSelected", "A:UpdateSelected"}));
    // At x = 750 the press is still on the display but outside the box, which spans 300 to 500.
    down(kX + 350, kY);  // a press on nothing clears the selection
    take(true);
    frame();
    EXPECT_EQ(take(true), Journal{});
}

// Press and click only, as a button has.
class ClickOnly : public Component,
                  public PointerDownReceiver,
                  public PointerUpReceiver,
                  public PointerClickReceiver {
public:
    // The journal is held by reference and must outlive every event sent to this component.
    explicit ClickOnly(Journal& j) : j_(j) {}
    void OnPointerDown(PointerEventData*) override { note("Down"); }
    void OnPointerUp(PointerEventData*) override { note("Up"); }
    void OnPointerClick(PointerEventData*) override { note("Click"); }

private:
    void note(const char* e) { j_.push_back(sceneObject().name() + ":" + e); }
    Journal& j_;
};

// Drag only, as a scrolling list has.
class DragOnly : public Component,
                 public BeginDragReceiver,
                 public DragReceiver,
                 public EndDragReceiver {
public:
    explicit DragOnly(Journal& j) : j_(j) {}
    void OnBeginDrag(PointerEventData*) override { note("BeginDrag"); }
    void OnDrag(PointerEventData*) override { note("Drag"); }
    void OnEndDrag(PointerEventData*) override { note("EndDrag"); }

private:
    void note(const char* e) { j_.push_back(sceneObject().name() + ":" + e); }
    Journal& j_;
};

TEST_F(PointerEvents, ClickSurvivesSmallMovesButNotADragOfAnotherReceiver) {
    SceneObject& list = box("List", 0, 0, 400, 400);
    list.addComponent<DragOnly>(journal);
    // The button is a child of the list, so a press on it finds the button for the click and,
    // further up, the list for the drag.
    box("Btn", 0, 0, 100, 100, &list).addComponent<ClickOnly>(journal);

    down(kX, kY);
    move(kX + 6, kY + 6);  // 8.5 pixels
    up(kX + 6, kY + 6);
    EXPECT_EQ(take(), (Journal{"Btn:Down", "Btn:Up", "Btn:Click"}));

    down(kX, kY);
    move(kX + 12, kY);
    // The button gets its Up when the drag starts, not at the release. That ends its press, so no
    // click can follow, even with the pointer back over it.
    EXPECT_EQ(take(), (Journal{"Btn:Down", "List:BeginDrag", "Btn:Up", "List:Drag"}))
        << "the drag takes the pointer from the button";
    move(kX - 12, kY);  // back over the button: still a drag
    up(kX, kY);
    // The first Drag comes from the move and the second from the release, which is itself 12
    // pixels away from the last position. A release where the pointer already stands adds no Drag.
    EXPECT_EQ(take(), (Journal{"List:Drag", "List:Drag", "List:EndDrag"}));
}

TEST_F(PointerEvents, ReleaseOutsideThePressReceiverDoesNotClick) {
    box("A", -200, 0, 100, 100).addComponent<ClickOnly>(journal);
    box("B", 200, 0, 100, 100).addComponent<ClickOnly>(journal);
    down(kX - 200, kY);
    // The release itself carries the pointer from A to B. A still gets the Up, because the press
    // was its own, but no click, and B hears nothing.
    up(kX + 200, kY);
    EXPECT_EQ(take(), (Journal{"A:Down", "A:Up"}));
}

TEST_F(PointerEvents, DropGoesToTheObjectUnderTheReleasingPointer) {
    record(box("A", -200, 0, 100, 100));
    record(box("Target", 200, 0, 100, 100));
    down(kX - 200, kY);
    // A single move of 400 pixels both changes the hovered object and passes the drag threshold,
    // so Exit and Enter come before BeginDrag in the same frame.
    move(kX + 200, kY);
    up(kX + 200, kY);
    EXPECT_EQ(take(), (Journal{"A:Enter", "A:Select", "A:Down", "A:Exit", "Target:Enter",
                               "A:BeginDrag", "A:Drag", "A:Up", "Target:Drop", "A:EndDrag"}));
}

TEST_F(PointerEvents, TopmostIsLastInHierarchyAndHighestCanvasOrder) {
    record(box("Under", 0, 0, 200, 200));
    record(box("Over", 0, 0, 200, 200));
    UiSystem& ui = UiSystem::of(world);
    EXPECT_EQ(raycastTop(ui, {kX, kY})->name(), "Over");

    // A second root canvas made later, but ordered below the first.
    SceneObject& lowCanvas = world.createObject("LowCanvas");
    lowCanvas.addComponent<Canvas>().sortingOrder = -1;
    record(box("Low", 0, 0, 200, 200, &lowCanvas));
    EXPECT_EQ(raycastTop(ui, {kX, kY})->name(), "Over");
    // No frame runs between this change and the query, so the raycast has to use the sorting order
    // as it stands at the call.
    lowCanvas.getComponent<Canvas>()->sortingOrder = 1;
    EXPECT_EQ(raycastTop(ui, {kX, kY})->name(), "Low");

    std::vector<std::string> order;
    // The list runs from the topmost down. Canvas order counts first, which puts Low ahead, and
    // hierarchy order decides within a canvas, so Over precedes Under.
    for (Graphic* g : raycastAll(ui, {kX, kY}))
        order.push_back(g->sceneObject().name());
    EXPECT_EQ(order, (Journal{"Low", "Over", "Under"}));
}

TEST_F(PointerEvents, EventsBubbleToTheNearestReceiverOfEachKind) {
    SceneObject& outer = box("Outer", 0, 0, 300, 300);
    record(outer);
    SceneObject& middle = box("Middle", 0, 0, 200, 200, &outer);
    middle.addComponent<DragOnly>(journal);
    box("Leaf", 0, 0, 100, 100, &middle);  // a graphic with no receiver

    down(kX, kY);
    move(kX + 20, kY);
    up(kX + 20, kY);
    // Each kind of event climbs from Leaf on its own: the press passes Middle and reaches Outer,
    // while the drag stops at Middle. As the two receivers differ, Outer gets its Up when the drag
    // starts and no Click. The drop climbs past Middle to Outer too.
    EXPECT_EQ(take(), (Journal{"Outer:Enter", "Outer:Select", "Outer:Down", "Middle:BeginDrag",
                               "Outer:Up", "Middle:Drag", "Outer:Drop", "Middle:EndDrag"}));
}

TEST_F(PointerEvents, InactiveDisabledAndNonTargetGraphicsAreSkipped) {
    record(box("Back", 0, 0, 300, 300));
    SceneObject& inactive = box("Inactive", 0, 0, 200, 200);
    record(inactive);
    inactive.setActive(false);
    SceneObject& disabled = box("Disabled", 0, 0, 200, 200);
    record(disabled);
    disabled.getComponent<Graphic>()->setEnabled(false);
    SceneObject& glass = box("Glass", 0, 0, 200, 200);
    record(glass);
    glass.getComponent<Graphic>()->raycastTarget = false;

    // Three boxes lie in front of Back, each ruled out for a different reason, so the press must
    // fall through all of them.
    down(kX, kY);
    EXPECT_EQ(take(), (Journal{"Back:Enter", "Back:Select", "Back:Down"}));
    // With the flag back on Glass is hit at once, which shows that the flag alone kept it out.
    glass.getComponent<Graphic>()->raycastTarget = true;
    EXPECT_EQ(raycastTop(UiSystem::of(world), {kX, kY})->name(), "Glass");
    glass.getComponent<Graphic>()->raycastTarget = false;

    canvasObject->setActive(false);
    EXPECT_EQ(raycastTop(UiSystem::of(world), {kX, kY}), nullptr) << "an inactive canvas";
    // The canvas is made active again first, so that the next miss can only come from the render
    // mode.
    canvasObject->setActive(true);
    canvas->renderMode = CanvasRenderMode::WorldSpace;
    EXPECT_EQ(raycastTop(UiSystem::of(world), {kX, kY}), nullptr) << "a world-space canvas";
}

TEST_F(PointerEvents, MasksClipTheMaskableGraphicsBelowThem) {
    SceneObject& viewport = box("Viewport", 0, 0, 100, 100);
    viewport.addComponent<RectMask2D>();
    SceneObject& content = world.createObject("Content", &viewport);
    auto& rt = content.addComponent<RectTransform>();
    // The content reaches 150 pixels to each side of the centre and the viewport only 50. A point
    // 120 pixels out is therefore on the content but outside the mask.
    rt.setSizeDelta({300, 100});
    content.addComponent<Image>();
    UiSystem& ui = UiSystem::of(world);
    EXPECT_EQ(raycastTop(ui, {kX + 40, kY})->name(), "Content");
    EXPECT_EQ(raycastTop(ui, {kX + 120, kY}), nullptr) << "outside the viewport";
    content.getComponent<Image>()->maskable = false;
    EXPECT_EQ(raycastTop(ui, {kX + 120, kY})->name(), "Content");
    // Maskable again, so the next hit is due to the disabled mask alone.
    content.getComponent<Image>()->maskable = true;
    viewport.getComponent<RectMask2D>()->setEnabled(false);
    EXPECT_EQ(raycastTop(ui, {kX + 120, kY})->name(), "Content");
}

// Destroys its own object when pressed, before the recorder after it sees the press.
class DestroyOnDown : public Component, public PointerDownReceiver {
public:
    void OnPointerDown(PointerEventData*) override { world().destroy(sceneObject()); }
};

TEST_F(PointerEvents, ReceiverThatDestroysItsObjectMidEventEndsTheEventThere) {
    record(box("Back", 0, 0, 300, 300));
    SceneObject& doomed = box("Doomed", 0, 0, 100, 100);
    // The order of these two components matters: the destroying one must come first, so that the
    // recorder's turn comes after the object is destroyed.
    doomed.addComponent<DestroyOnDown>();
    record(doomed);

    down(kX, kY);
    EXPECT_EQ(take(), (Journal{"Doomed:Enter", "Doomed:Select"}))
        << "the recorder after the destroying receiver gets no press";
    move(kX + 20, kY);
    up(kX + 20, kY);
    // Neither the drag nor the release reaches anyone, since the pressed object is gone. Back only
    // gains the hover and does not inherit the press.
    EXPECT_EQ(take(), (Journal{"Back:Enter"})) << "the press died with its object";
    EXPECT_EQ(world.find("Doomed"), nullptr);
    down(kX, kY);
    // No second Enter, because the pointer has been over Back since the move.
    EXPECT_EQ(take(), (Journal{"Back:Select", "Back:Down"}));
}

TEST_F(PointerEvents, ScreenPointsMapIntoRectanglesThroughScaleAndPosition) {
    canvas->setScaleFactor(2.0f);
    SceneObject& panel = box("Panel", 50, 25, 100, 100);
    panel.transform().localScale = {0.5f, 0.5f, 1.0f};
    Vec2 local;
    ASSERT_TRUE(screenPointToLocalPointInRectangle(*RectTransform::of(panel), {kX + 120, kY + 60},
                                                   nullptr, local));
    // Canvas space (60, 30); minus the panel's position (50, 25); over its scale 0.5.
    EXPECT_EQ(local, (Vec2{20.0f, 10.0f}));

    SceneObject& camera = world.createObject("Camera");
    canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = &camera;
    ASSERT_TRUE(screenPointToLocalPointInRectangle(*RectTransform::of(panel), {kX + 120, kY + 60},
                                                   &camera, local));
    EXPECT_EQ(local, (Vec2{20.0f, 10.0f})) << "a camera canvas covers the screen the same way";
    // A world-space canvas has no fixed place on the screen, so the mapping reports failure even
    // with a camera given.
    canvas->renderMode = CanvasRenderMode::WorldSpace;
    EXPECT_FALSE(
        screenPointToLocalPointInRectangle(*RectTransform::of(panel), {kX, kY}, &camera, local));
}

}  // namespace
}  // namespace keel::platform::testing
