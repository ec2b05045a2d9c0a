/*
 * Suspends coroutines by recording in their promise what they wait for, which the scheduler tests
 * on later frames. Each record carries the current frame count, so that a wait cannot end in the
 * frame it began. Without a scheduler, frame count and clock read as 0.
 */
#include "platform/task/task.h"

#include "platform/task/task_scheduler.h"

namespace keel::platform {
namespace {

std::uint64_t frameOf(const Task::promise_type& p) {
    return p.scheduler ? p.scheduler->clock().frameCount : 0;
}

}  // namespace

std::coroutine_handle<> Task::ChildAwaiter::await_suspend(CoHandle parent) noexcept {
    promise_type& parentPromise = parent.promise();
    promise_type& childPromise = child.promise();
    childPromise.parent = parent;
    childPromise.parentPromise = &parentPromise;
    childPromise.scheduler = parentPromise.scheduler;
    // Links down so that the scheduler can find the innermost task; the child's final suspend
    // clears it.
    parentPromise.child = &childPromise;
    parentPromise.wait = {WaitKind::Child, frameOf(parentPromise), 0.0, nullptr, nullptr};
    return child;  // the child's first step runs now
}

void NextFrame::await_suspend(Task::CoHandle h) noexcept {
    auto& p = h.promise();
    p.wait = {Task::WaitKind::Frame, frameOf(p), 0.0, nullptr, nullptr};
}

void Seconds::await_suspend(Task::CoHandle h) noexcept {
    auto& p = h.promise();
    double now = p.scheduler ? p.scheduler->clock().time : 0.0;
    // At time 10.0, a wait of 2.5 seconds stores 12.5.
    p.wait = {Task::WaitKind::Seconds, frameOf(p), now + seconds, nullptr, nullptr};
}

void RealSeconds::await_suspend(Task::CoHandle h) noexcept {
    auto& p = h.promise();
    double now = p.scheduler ? p.scheduler->clock().unscaledTime : 0.0;
    p.wait = {Task::WaitKind::RealSeconds, frameOf(p), now + seconds, nullptr, nullptr};
}

void WaitFor::await_suspend(Task::CoHandle h) noexcept {
    auto& p = h.promise();
    p.wait = {Task::WaitKind::Operation, frameOf(p), 0.0, operation, std::move(keepAlive)};
}

}  // namespace keel::platform
