#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/object.h"
#include "platform/task/task.h"
#include "platform/time/frame_clock.h"

namespace keel::platform {

class Component;

using TaskId = std::uint64_t;

// Runs stepped tasks. A task started with an owner dies when the owner's scene
// object is deactivated or destroyed (or the owner component is destroyed);
// disabling the component alone does not end it.
class TaskScheduler {
public:
    explicit TaskScheduler(const FrameClock& clock) : clock_(clock) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs the task's first step inside this call. Returns 0 when the task
    // ended in its first step or could not start (inactive owner).
    TaskId start(Component* owner, Task task);
    void stop(TaskId id);
    void stopAllOwnedBy(const Component* owner);
    void stopAll();
    bool running(TaskId id) const;
    std::size_t count() const;

    // The frame's task phase: resumes every task whose wait is over.
    void resumeAll();

    const FrameClock& clock() const { return clock_; }

private:
    struct Entry {
        TaskId id = 0;
        Handle<Component> owner;
        bool owned = false;
        Task task;
        bool killed = false;
        bool running = false;
    };

    bool ownerAlive(const Entry& entry) const;
    bool waitOver(const Task::promise_type& innermost) const;
    void runStep(Entry& entry, std::coroutine_handle<> step);
    void finishIfEnded(Entry& entry);
    void compact();

    const FrameClock& clock_;
    std::vector<std::unique_ptr<Entry>> entries_;
    TaskId nextId_ = 1;
    int depth_ = 0;
};

}  // namespace keel::platform
