#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace keel::platform {

// Flushes open files to disk on worker threads, so that the main thread never
// waits for the disk. With several flushes in flight the file system commits
// them together, which costs far less than flushing the same files one after
// another. The workers start with the first flush and stop with the object,
// which first finishes every flush it was given.
class BackgroundFlush {
public:
    // One flush of one open file. The file must stay open until done().
    class Job {
    public:
        explicit Job(int fd) : fd_(fd) {}
        bool done() const { return state_.load(std::memory_order_acquire) != kRunning; }
        void wait() const { state_.wait(kRunning, std::memory_order_acquire); }
        // After done(): 0, or the errno of the failed flush.
        int error() const { return error_; }

    private:
        friend class BackgroundFlush;
        static constexpr int kRunning = 0, kFinished = 1;
        int fd_;
        int error_ = 0;
        std::atomic<int> state_{kRunning};
    };

    explicit BackgroundFlush(int workers);
    ~BackgroundFlush();
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;

    std::shared_ptr<const Job> start(int fd);

private:
    void work(std::stop_token stop);

    int workerCount_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::jthread> workers_;  // last: joined before the queue goes
};

}  // namespace keel::platform
