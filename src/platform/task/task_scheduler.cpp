/*
 * Runs tasks from a list of entries, each holding a root coroutine and an optional owner. A task
 * takes its first step inside start(); afterwards resumeAll() resumes the innermost child of each
 * task whose wait is over. Steps can start or stop tasks while the list is being walked, so
 * stopping only marks or empties entries, and they are erased once no step or pass is under way,
 * which depth_ counts.
 */
#include "platform/task/task_scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {
namespace {

// Follows the child links set when a task awaits another; a root with no child is its own
// innermost.
Task::promise_type& innermostOf(Task::promise_type& root) {
    Task::promise_type* p = &root;
    while (p->child)
        p = p->child;
    return *p;
}

void logTaskError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        logError(std::string("task failed: ") + e.what());
    } catch (...) {
        logError("task failed: unknown exception");
    }
}

}  // namespace

TaskScheduler::~TaskScheduler() {
    entries_.clear();
}

// Returns 0 for an empty task, for an inactive or dying owner, and for a task that ended or was
// stopped in its first step, so a nonzero id means the task is still waiting.
TaskId TaskScheduler::start(Component* owner, Task task) {
    if (!task.valid())
        return 0;
    if (owner && (!owner->sceneObject().activeInHierarchy() || owner->isDestroying())) {
        logError("task not started: its scene object '" + logValue(owner->sceneObject().name()) +
                 "' is inactive");
        return 0;
    }
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = owner;
    entry->owned = owner != nullptr;
    entry->task = std::move(task);
    entry->task.handle().promise().scheduler = this;
    // The reference stays good if the step starts more tasks and the vector grows, because entries
    // are held by pointer.
    Entry& ref = *entry;
    entries_.push_back(std::move(entry));
    runStep(ref, ref.task.handle());
    TaskId id = ref.id;
    bool alive = !ref.task.done() && !ref.killed;
    finishIfEnded(ref);
    if (depth_ == 0)
        compact();
    return alive ? id : 0;
}

void TaskScheduler::runStep(Entry& entry, std::coroutine_handle<> step) {
    entry.running = true;
    ++depth_;
    step.resume();
    --depth_;
    entry.running = false;
}

void TaskScheduler::finishIfEnded(Entry& entry) {
    if (!entry.task.valid())
        return;
    auto& root = entry.task.handle().promise();
    if (root.done) {
        if (root.error)
            logTaskError(root.error);
        entry.task = Task();
    } else if (entry.killed) {
        entry.task = Task();  // destroys the suspended frame and its children
    }
}

void TaskScheduler::stop(TaskId id) {
    for (auto& entry : entries_) {
        if (entry && entry->id == id) {
            entry->killed = true;
            // A task that stops itself is still executing, and its frame must not be destroyed
            // then; start() or resumeAll() finishes it once the step returns.
            if (!entry->running)
                finishIfEnded(*entry);
        }
    }
    if (depth_ == 0)
        compact();
}

void TaskScheduler::stopAllOwnedBy(const Component* owner) {
    for (auto& entry : entries_) {
        if (entry && entry->owned && entry->owner.get() == owner) {
            entry->killed = true;
            if (!entry->running)
                finishIfEnded(*entry);
        }
    }
    if (depth_ == 0)
        compact();
}

void TaskScheduler::stopAll() {
    for (auto& entry : entries_) {
        if (!entry)
            continue;
        entry->killed = true;
        if (!entry->running)
            finishIfEnded(*entry);
    }
    if (depth_ == 0)
        compact();
}

bool TaskScheduler::running(TaskId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e && e->id == id && e->task.valid() && !e->killed;
    });
}

std::size_t TaskScheduler::count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const auto& e) { return e && e->task.valid() && !e->killed; }));
}

bool TaskScheduler::ownerAlive(const Entry& entry) const {
    if (!entry.owned)
        return true;
    Component* owner = entry.owner.get();
    return owner && !owner->isDestroying() && owner->sceneObject().activeInHierarchy();
}

bool TaskScheduler::waitOver(const Task::promise_type& p) const {
    const Task::Wait& w = p.wait;
    // A wait begun in frame 7 can end in frame 8 at the earliest, even for zero seconds.
    if (clock_.frameCount <= w.sinceFrame)
        return false;  // never in the frame it waited
    switch (w.kind) {
        case Task::WaitKind::None:
        case Task::WaitKind::Frame:
            return true;
        case Task::WaitKind::Seconds:
            return clock_.time >= w.until;
        case Task::WaitKind::RealSeconds:
            return clock_.unscaledTime >= w.until;
        case Task::WaitKind::Operation:
            return !w.operation || w.operation->isDone();
        case Task::WaitKind::Child:
            return false;  // the innermost task is checked instead
    }
    return false;
}

void TaskScheduler::resumeAll() {
    ++depth_;
    const std::size_t count = entries_.size();  // tasks started now wait for the next frame
    for (std::size_t i = 0; i < count; ++i) {
        Entry* entry = entries_[i].get();
        if (!entry || !entry->task.valid())
            continue;
        // A task whose owner is gone or inactive is ended here, not paused: reactivating the owner
        // does not bring it back.
        if (entry->killed || !ownerAlive(*entry)) {
            entry->killed = true;
            finishIfEnded(*entry);
            continue;
        }
        Task::promise_type& innermost = innermostOf(entry->task.handle().promise());
        if (!waitOver(innermost))
            continue;
        // Cleared before resuming, since the step may record a new wait that must survive.
        innermost.wait = {};
        // Only the innermost handle is resumed; when it ends, its final suspend passes control
        // straight to the parent within this same step.
        runStep(*entry, std::coroutine_handle<Task::promise_type>::from_promise(innermost));
        finishIfEnded(*entry);
    }
    --depth_;
    if (depth_ == 0)
        compact();
}

// Erasing shifts the indexes resumeAll() walks by, so callers check depth_ first.
void TaskScheduler::compact() {
    std::erase_if(entries_, [](const auto& e) { return !e || !e->task.valid(); });
}

}  // namespace keel::platform
