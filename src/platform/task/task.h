#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "platform/task/async_operation.h"

namespace keel::platform {

class TaskScheduler;

// A stepped task: a coroutine that the engine resumes once per frame until it
// ends. It waits with co_await on NextFrame{}, Seconds{s}, RealSeconds{s}, an
// AsyncOperation, or another Task (whose first step runs at once; the parent
// goes on in the frame the child ends).
class [[nodiscard]] Task {
public:
    struct promise_type;
    using CoHandle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frame, Seconds, RealSeconds, Operation, Child };

    struct Wait {
        WaitKind kind = WaitKind::None;
        std::uint64_t sinceFrame = 0;
        double until = 0.0;
        const AsyncOperation* operation = nullptr;
        std::shared_ptr<const AsyncOperation> keepAlive;
    };

    struct promise_type {
        Wait wait;
        promise_type* child = nullptr;
        promise_type* parentPromise = nullptr;
        std::coroutine_handle<> parent;
        std::exception_ptr error;
        TaskScheduler* scheduler = nullptr;
        bool done = false;

        Task get_return_object() { return Task(CoHandle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }

        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(CoHandle h) noexcept {
                promise_type& p = h.promise();
                p.done = true;
                if (p.parentPromise) {
                    p.parentPromise->child = nullptr;
                    p.parentPromise->wait = {};
                }
                if (p.parent)
                    return p.parent;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.promise().done; }
    CoHandle handle() const { return handle_; }

    // Awaiting a child task.
    struct ChildAwaiter {
        CoHandle child;
        bool await_ready() noexcept { return !child || child.promise().done; }
        std::coroutine_handle<> await_suspend(CoHandle parent) noexcept;
        void await_resume() {
            if (child && child.promise().error)
                std::rethrow_exception(child.promise().error);
        }
    };
    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{handle_}; }

private:
    explicit Task(CoHandle h) : handle_(h) {}
    void reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    CoHandle handle_;
};

// Suspends until the next frame's task phase.
struct NextFrame {
    bool await_ready() noexcept { return false; }
    void await_suspend(Task::CoHandle h) noexcept;
    void await_resume() noexcept {}
};

// Suspends for s seconds of scaled game time.
struct Seconds {
    double seconds;
    bool await_ready() noexcept { return false; }
    void await_suspend(Task::CoHandle h) noexcept;
    void await_resume() noexcept {}
};

// Suspends for s seconds of unscaled time.
struct RealSeconds {
    double seconds;
    bool await_ready() noexcept { return false; }
    void await_suspend(Task::CoHandle h) noexcept;
    void await_resume() noexcept {}
};

// Suspends until the operation reports done (checked once per frame). The
// shared form keeps the operation alive while waiting.
struct WaitFor {
    const AsyncOperation* operation;
    std::shared_ptr<const AsyncOperation> keepAlive;

    explicit WaitFor(const AsyncOperation& op) : operation(&op) {}
    explicit WaitFor(std::shared_ptr<const AsyncOperation> op)
        : operation(op.get()), keepAlive(std::move(op)) {}

    bool await_ready() noexcept { return false; }
    void await_suspend(Task::CoHandle h) noexcept;
    void await_resume() noexcept {}
};

inline WaitFor operator co_await(const AsyncOperation& op) {
    return WaitFor(op);
}

}  // namespace keel::platform
