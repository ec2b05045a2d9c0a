#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace keel::platform {

// How a group of open files goes to disk: 0 once the content of every one of
// them is on disk, else the errno of the failure (the group failed as a
// whole). The files of one file system come in the order they were opened,
// the earliest first.
using FlushFiles = int (*)(std::span<const int> fds);

// The disk's own flush of a group. Where the kernel reports write-back
// errors through syncfs (Linux 5.8 on) and a syncfs costs what an fsync of
// one file does (ext2/3/4 and xfs: one journal commit), one syncfs per file
// system serves every file of the group on it, so a group costs about one
// flush. It is made on the earliest opened file of the group there, whose
// error cursor is older than every write of the group, so that no write-back
// error of theirs goes unseen. Every other file gets an fsync of its own,
// their write-back started all at once.
int flushToDisk(std::span<const int> fds);

// Sets the flush that every BackgroundFlush makes from its next group on and
// returns the one it replaces; flushToDisk until then. For tests that need a
// disk that fails.
FlushFiles replaceFlushFiles(FlushFiles flush);

// Flushes groups of open files to disk on worker threads, so that the main
// thread never waits for the disk. The workers start with the first flush and
// stop with the object, which first finishes every flush it was given.
class BackgroundFlush {
public:
    // One flush of a group of open files. The files must stay open until
    // done().
    class Job {
    public:
        explicit Job(std::vector<int> fds) : fds_(std::move(fds)) {}
        bool done() const { return state_.load(std::memory_order_acquire) != kRunning; }
        void wait() const { state_.wait(kRunning, std::memory_order_acquire); }
        // After done(): 0, or the errno of the failed flush.
        int error() const { return error_; }

    private:
        friend class BackgroundFlush;
        static constexpr int kRunning = 0, kFinished = 1;
        std::vector<int> fds_;
        int error_ = 0;
        std::atomic<int> state_{kRunning};
    };

    explicit BackgroundFlush(int workers);
    ~BackgroundFlush();
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;

    // The files of one file system in the order they were opened (see
    // FlushFiles).
    std::shared_ptr<const Job> start(std::vector<int> fds);

private:
    void work(std::stop_token stop);

    int workerCount_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::jthread> workers_;  // last: joined before the queue goes
};

}  // namespace keel::platform
