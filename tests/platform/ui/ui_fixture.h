/*
 * Gives UI tests a small world they can drive with pointer input and watch through a text journal.
 * Input is queued on the UI system and delivered by a world step; recorders on the objects hit
 * then append a line each, and take() hands the lines over and starts afresh. The screen size
 * lives in a device object shared beyond the fixture, so it is saved first and put back at the
 * end.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace keel::platform::testing {

// Writes every UI event it receives to a shared journal as "object:Event".
class EventRecorder : public Component,
                      public PointerEnterReceiver,
                      public PointerExitReceiver,
                      public PointerDownReceiver,
                      public PointerUpReceiver,
                      public PointerClickReceiver,
                      public BeginDragReceiver,
                      public DragReceiver,
                      public EndDragReceiver,
                      public DropReceiver,
                      public UpdateSelectedReceiver,
                      public SelectReceiver {
public:
    // Keeps a reference, not a copy, so that several recorders write to one journal and the order
    // between objects shows. The journal must outlive every event sent here.
    explicit EventRecorder(std::vector<std::string>& journal) : journal_(journal) {}

    void OnPointerEnter(PointerEventData*) override { note("Enter"); }
    void OnPointerExit(PointerEventData*) override { note("Exit"); }
    void OnPointerDown(PointerEventData*) override { note("Down"); }
    void OnPointerUp(PointerEventData*) override { note("Up"); }
    void OnPointerClick(PointerEventData*) override { note("Click"); }
    void OnBeginDrag(PointerEventData*) override { note("BeginDrag"); }
    void OnDrag(PointerEventData*) override { note("Drag"); }
    void OnEndDrag(PointerEventData*) override { note("EndDrag"); }
    void OnDrop(PointerEventData*) override { note("Drop"); }
    void OnUpdateSelected(BaseEventData*) override { note("UpdateSelected"); }
    void OnSelect(BaseEventData*) override { note("Select"); }

private:
    void note(const char* event) { journal_.push_back(sceneObject().name() + ":" + event); }
    std::vector<std::string>& journal_;
};

// A world with an 800 x 600 display, an event system and a root canvas.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        // The copy must be taken before the size is overwritten, and the size set before the
        // canvas is added, since the canvas takes its area from the device.
        saved_ = Device::current();
        Device::current().screenWidth = 800;
        Device::current().screenHeight = 600;
        world.createObject("EventSystem").addComponent<EventSystem>();
        canvasObject = &world.createObject("Canvas");
        canvas = &canvasObject->addComponent<Canvas>();
    }
    ~UiFixture() override { Device::current() = saved_; }

    // A graphic of the given size, centred at (x, y) in the canvas (screen
    // pixels with the canvas's factor 1: (400 + x, 300 + y)).
    SceneObject& box(const std::string& name, float x, float y, float w, float h,
                     SceneObject* parent = nullptr) {
        // With a parent given, (x, y) counts from that parent's centre instead of the canvas's.
        SceneObject& o = world.createObject(name, parent ? parent : canvasObject);
        auto& rt = o.addComponent<RectTransform>();
        rt.setSizeDelta({w, h});
        rt.setAnchoredPosition({x, y});
        o.addComponent<Graphic>();
        return o;
    }
    EventRecorder& record(SceneObject& o) { return o.addComponent<EventRecorder>(journal); }

    void input(PointerInput::Type type, float x, float y) {
        // Only queues the input; receivers hear of it in the next frame().
        UiSystem::of(world).queueInput({type, {x, y}, 0});
    }
    // Delivers whatever is queued and sends the selected object its update. Called alone, it gives
    // a frame without input.
    void frame() { world.step(0.125); }
    // One input per frame.
    void down(float x, float y) { input(PointerInput::Type::Down, x, y), frame(); }
    void move(float x, float y) { input(PointerInput::Type::Move, x, y), frame(); }
    void up(float x, float y) { input(PointerInput::Type::Up, x, y), frame(); }

    // The journal so far, without the selected updates of every frame
    // unless asked; the journal starts again empty.
    std::vector<std::string> take(bool withSelectedUpdates = false) {
        std::vector<std::string> out;
        for (std::string& line : journal)
            if (withSelectedUpdates || line.find(":UpdateSelected") == std::string::npos)
                out.push_back(std::move(line));
        // Selected updates that were left out are dropped here as well, so a later take(true)
        // cannot bring them back.
        journal.clear();
        return out;
    }

    World world;
    // Both pointers are set in the constructor and refer to objects that belong to the world, so
    // they must not be deleted here.
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    std::vector<std::string> journal;

private:
    // The whole device as it was before the test, not just the two sizes.
    Device saved_;
};

}  // namespace keel::platform::testing
