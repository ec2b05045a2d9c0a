/*
 * Keeps the UI objects of one World in lists of handles and drives them through two frame hooks.
 * In the messages phase, scripted events that are due join the input queue, and the touches are
 * then read from it. In the canvas rebuild phase, the queue is emptied, root canvases refresh and
 * graphics rebuild. A listed object can die without being removed, so the loops here check each
 * handle before using it.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <utility>

#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

namespace keel::platform {
namespace {

template <class T>
void addOnce(std::vector<Handle<T>>& list, T& item) {
    // Dead handles are swept out on each add. An item already listed keeps its old place, which
    // matters for event systems, where the earliest live one is current.
    Handle<T> handle(&item);
    std::erase_if(list, [](const Handle<T>& h) { return !h.alive(); });
    if (std::find(list.begin(), list.end(), handle) == list.end())
        list.push_back(handle);
}

template <class T>
void removeFrom(std::vector<Handle<T>>& list, T& item) {
    Handle<T> handle(&item);
    std::erase_if(list, [&handle](const Handle<T>& h) { return h == handle || !h.alive(); });
}

}  // namespace

UiSystem* UiSystem::find(const World& world) {
    return world.findService<UiSystem>();
}

UiSystem& UiSystem::of(World& world) {
    return world.service<UiSystem>();
}

std::shared_ptr<UiSystem> UiSystem::makeService(World& world) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<UiSystem> system(new UiSystem(world));
    // Raw pointer: the World destroys its services only in its destructor,
    // after which no frame hook runs.
    UiSystem* ui = system.get();
    world.addFrameHook(FramePhase::Messages, [ui] { ui->startFrame(); });
    world.addFrameHook(FramePhase::CanvasRebuild, [ui] { ui->rebuildCanvases(); });
    return system;
}

UiSystem::UiSystem(World& world) : world_(world) {}

UiSystem::~UiSystem() = default;

void UiSystem::addGraphic(Graphic& graphic) {
    addOnce(graphics_, graphic);
}
void UiSystem::removeGraphic(Graphic& graphic) {
    removeFrom(graphics_, graphic);
}
void UiSystem::addCanvas(Canvas& canvas) {
    addOnce(canvases_, canvas);
}
void UiSystem::removeCanvas(Canvas& canvas) {
    removeFrom(canvases_, canvas);
}

void UiSystem::addEventSystem(EventSystem& system) {
    addOnce(eventSystems_, system);
}
void UiSystem::removeEventSystem(EventSystem& system) {
    removeFrom(eventSystems_, system);
}
EventSystem* UiSystem::currentEventSystem() const {
    for (const Handle<EventSystem>& system : eventSystems_)
        if (EventSystem* live = system.get())
            return live;
    return nullptr;
}

void UiSystem::setScriptedInput(std::vector<ScriptedPointerEvent> events) {
    // A stable sort keeps events of the same frame in the order the caller gave them, so a press
    // stays ahead of its release.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
    scripted_ = std::move(events);
    nextScripted_ = 0;
}

void UiSystem::startFrame() {
    const std::uint64_t frame = world_.clock().frameCount;
    // With events at frames 3, 5, 5 and 7 and the clock at 5, the first is skipped, both fives are
    // queued and the index stops at 7.
    while (nextScripted_ < scripted_.size() && scripted_[nextScripted_].frame <= frame) {
        // Events of frames already past (a feed set late) are dropped.
        if (scripted_[nextScripted_].frame == frame)
            input_.push_back(scripted_[nextScripted_].input);
        ++nextScripted_;
    }
    // Must follow the loop above, or scripted input would reach the touches a frame late.
    touches_.readFrame(input_);
}

void UiSystem::rebuildCanvases() {
    // Cleared before the loops, so input queued during a rebuild survives into the next frame.
    input_.clear();
    // Index loops: a rebuild may enable or disable graphics.
    for (std::size_t i = 0; i < canvases_.size(); ++i)
        if (Canvas* canvas = canvases_[i].get(); canvas && canvas->isRootCanvas())
            canvas->refreshArea();
    // Runs after the canvas loop, so graphics rebuild against areas already refreshed this frame.
    for (std::size_t i = 0; i < graphics_.size(); ++i) {
        Graphic* graphic = graphics_[i].get();
        if (graphic && graphic->isActiveAndEnabled() && !graphic->isDestroying())
            graphic->rebuildIfDirty();
    }
}

}  // namespace keel::platform
