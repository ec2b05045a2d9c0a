#include "platform/bundle/background_hasher.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace keel::platform {

struct BackgroundHasher::State {
    std::mutex mutex;
    std::condition_variable changed;  // the worker took the pending parts, or let go
    std::vector<std::uint8_t> pending;
    bool queued = false;  // the worker holds it, or will: pending is its
    std::exception_ptr failure;
    ContentHasher hasher;  // touched by the worker only while queued
};

namespace {

// The process's one hashing thread. It takes the pending parts of one hasher
// at a time and queues the hasher again while more arrive, so that hashers
// take turns.
class HashWorker {
public:
    using State = BackgroundHasher::State;

    static HashWorker& shared() {
        static HashWorker worker;
        return worker;
    }

    void post(std::shared_ptr<State> state) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(state));
            if (!thread_.joinable())
                thread_ = std::jthread([this](std::stop_token stop) { work(stop); });
        }
        wake_.notify_one();
    }

    ~HashWorker() {
        thread_.request_stop();
        wake_.notify_all();
    }

private:
    HashWorker() = default;

    void work(std::stop_token stop) {
        std::vector<std::uint8_t> part;  // its capacity is kept from part to part
        for (;;) {
            std::shared_ptr<State> state;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, stop, [this] { return !queue_.empty(); });
                if (queue_.empty())
                    return;
                state = std::move(queue_.front());
                queue_.pop_front();
            }
            hashPending(*state, part);
            std::lock_guard lock(state->mutex);
            if (state->pending.empty()) {
                state->queued = false;
                state->changed.notify_all();
            } else {
                std::lock_guard queueLock(mutex_);
                queue_.push_back(std::move(state));
            }
        }
    }

    static void hashPending(State& state, std::vector<std::uint8_t>& part) {
        {
            std::lock_guard lock(state.mutex);
            part.swap(state.pending);
            state.changed.notify_all();
        }
        try {
            state.hasher.update(part);
        } catch (...) {
            std::lock_guard lock(state.mutex);
            state.failure = std::current_exception();
        }
        part.clear();
    }

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::shared_ptr<State>> queue_;
    std::jthread thread_;  // last: joined before the queue goes
};

}  // namespace

BackgroundHasher::BackgroundHasher() : state_(std::make_shared<State>()) {}

BackgroundHasher::~BackgroundHasher() {
    // The worker may still hold the state; what it has not taken is dropped.
    std::lock_guard lock(state_->mutex);
    state_->pending.clear();
}

void BackgroundHasher::update(std::span<const std::uint8_t> bytes) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] {
        return state.pending.empty() || state.pending.size() + bytes.size() <= maxPending;
    });
    state.pending.insert(state.pending.end(), bytes.begin(), bytes.end());
    if (state.queued)
        return;
    state.queued = true;
    lock.unlock();
    HashWorker::shared().post(state_);
}

Hash128 BackgroundHasher::finish() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return !state.queued; });
    if (state.failure)
        std::rethrow_exception(std::exchange(state.failure, nullptr));
    return state.hasher.finish();
}

}  // namespace keel::platform
