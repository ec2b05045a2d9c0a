#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/object.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/touches.h"

namespace keel::platform {

class Canvas;
class EventSystem;
class Graphic;
class World;

// A pointer input due at a frame of a scripted run (frame numbers count from
// 1, the first World::step).
struct ScriptedPointerEvent {
    std::uint64_t frame = 0;
    PointerInput input;
};

// The UI state of one World: the canvases, graphics and event systems
// enabled in it, the pointer input waiting for its event system, the touches
// it makes, and the frame hooks that keep them going:
//   messages phase:       the scripted input due this frame joins the queue,
//                         and the queue gives this frame's touches;
//   canvas rebuild phase: root canvases lay out for the display, then every
//                         dirty graphic fills its mesh again; input that no
//                         event system took this frame is dropped.
// A service of its World: made on first use, lives as long as the World.
class UiSystem {
public:
    // The World's UI system, made with its hooks when there is none yet.
    static UiSystem& of(World& world);
    // The World's UI system, or none.
    static UiSystem* find(const World& world);
    // Makes world's UI system with its frame hooks (World::service).
    static std::shared_ptr<UiSystem> makeService(World& world);

    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    World& world() const { return world_; }

    void addGraphic(Graphic& graphic);
    void removeGraphic(Graphic& graphic);
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    // In the order they were enabled; entries may read as none.
    const std::vector<Handle<Graphic>>& graphics() const { return graphics_; }
    const std::vector<Handle<Canvas>>& canvases() const { return canvases_; }

    // Event systems enabled in this World, in the order they were enabled;
    // the first one still alive is current.
    void addEventSystem(EventSystem& system);
    void removeEventSystem(EventSystem& system);
    EventSystem* currentEventSystem() const;

    // Pointer input for the event system's next processing, oldest first.
    void queueInput(const PointerInput& input) { input_.push_back(input); }
    std::vector<PointerInput>& pendingInput() { return input_; }

    // The touches of this frame, from the input queued by its messages phase.
    const Touches& touches() const { return touches_; }

    // Replaces the scripted input; events are applied at the start of their frame.
    void setScriptedInput(std::vector<ScriptedPointerEvent> events);

    // The canvas rebuild pass (run by the frame hook; tests may call it).
    void rebuildCanvases();

private:
    explicit UiSystem(World& world);
    void startFrame();

    World& world_;
    std::vector<Handle<Graphic>> graphics_;
    std::vector<Handle<Canvas>> canvases_;
    std::vector<Handle<EventSystem>> eventSystems_;
    std::vector<PointerInput> input_;
    std::vector<ScriptedPointerEvent> scripted_;
    std::size_t nextScripted_ = 0;
    Touches touches_;
};

}  // namespace keel::platform
