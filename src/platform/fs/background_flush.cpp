#include "platform/fs/background_flush.h"

#include <unistd.h>

#include <cerrno>

namespace keel::platform {

BackgroundFlush::BackgroundFlush(int workers) : workerCount_(workers > 0 ? workers : 1) {}

BackgroundFlush::~BackgroundFlush() {
    // Workers drain the queue before they stop, so no job is left running.
    for (std::jthread& worker : workers_)
        worker.request_stop();
    wake_.notify_all();
    workers_.clear();
}

std::shared_ptr<const BackgroundFlush::Job> BackgroundFlush::start(int fd) {
    auto job = std::make_shared<Job>(fd);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        while (workers_.size() < static_cast<std::size_t>(workerCount_))
            workers_.emplace_back([this](std::stop_token stop) { work(stop); });
    }
    wake_.notify_one();
    return job;
}

void BackgroundFlush::work(std::stop_token stop) {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [this] { return !queue_.empty(); });
            if (queue_.empty())
                return;  // stopped, and nothing left to flush
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        int result;
        do {
            result = ::fsync(job->fd_);
        } while (result != 0 && errno == EINTR);
        job->error_ = result == 0 ? 0 : errno;
        job->state_.store(Job::kFinished, std::memory_order_release);
        job->state_.notify_all();
    }
}

}  // namespace keel::platform
