#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace keel::platform {
namespace {

// A World with an event system and a canvas holding one graphic.
struct UiWorld {
    World world;
    EventSystem* events = nullptr;
    Graphic* graphic = nullptr;

    UiWorld() {
        events = &world.createObject("EventSystem").addComponent<EventSystem>();
        SceneObject& canvas = world.createObject("Canvas");
        canvas.addComponent<Canvas>();
        graphic = &world.createObject("G", &canvas).addComponent<Graphic>();
    }
};

// Worlds made and destroyed in turn: the second starts with no UI of its
// own, and nothing the first enabled is reached again.
TEST(UiSystemWorlds, NothingOfADestroyedWorldSurvivesIntoTheNext) {
    {
        UiWorld first;
        EXPECT_EQ(EventSystem::current(), first.events);
        first.world.step(0.125);
        EXPECT_EQ(first.graphic->rebuildCount(), 1u);
    }
    EXPECT_EQ(EventSystem::current(), nullptr);

    World second;
    EXPECT_EQ(UiSystem::find(second), nullptr);
    EXPECT_EQ(EventSystem::current(), nullptr);
    UiSystem& ui = UiSystem::of(second);
    EXPECT_TRUE(ui.graphics().empty());
    EXPECT_TRUE(ui.canvases().empty());
    EXPECT_EQ(ui.currentEventSystem(), nullptr);
    second.step(0.125);
}

// Each World keeps its own event systems: the current one is the first
// enabled in the current World, and disabling it hands over to the next.
TEST(UiSystemWorlds, EachWorldHasItsOwnCurrentEventSystem) {
    UiWorld a;
    UiWorld b;
    EXPECT_EQ(EventSystem::current(), b.events);
    EXPECT_EQ(UiSystem::of(a.world).currentEventSystem(), a.events);

    EventSystem& spare = b.world.createObject("Spare").addComponent<EventSystem>();
    b.events->setEnabled(false);
    EXPECT_EQ(EventSystem::current(), &spare);
    b.events->setEnabled(true);
    EXPECT_EQ(EventSystem::current(), &spare);
    b.world.destroy(spare.sceneObject());
    b.world.step(0.125);
    EXPECT_EQ(EventSystem::current(), b.events);
}

}  // namespace
}  // namespace keel::platform
