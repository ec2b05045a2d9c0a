#include "platform/fs/background_flush.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

namespace keel::platform {
namespace {

std::atomic<FlushFiles> currentFlush{&flushToDisk};

// 0, or the errno of the call, which is made again when a signal cut it short.
template <typename Call>
int errorOf(Call call) {
    int result;
    do {
        result = call();
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// syncfs reports the write-back errors of its file system since Linux 5.8;
// before, it answered 0 whatever happened.
bool syncfsReportsErrors() {
    static const bool reports = [] {
        utsname name{};
        int major = 0;
        int minor = 0;
        if (::uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2)
            return false;
        return major > 5 || (major == 5 && minor >= 8);
    }();
    return reports;
}

// The file system of fd when one syncfs there costs what an fsync of one of
// its files would: the journal (log) commit that both make. Not so where an
// fsync has a cheaper path of its own (f2fs, btrfs) or a syncfs may do
// nothing (FUSE).
std::optional<dev_t> syncfsDevice(int fd) {
    struct statfs system {};
    struct stat status {};
    if (::fstatfs(fd, &system) != 0 || ::fstat(fd, &status) != 0)
        return std::nullopt;
    switch (static_cast<std::uint32_t>(system.f_type)) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case XFS_SUPER_MAGIC:
            return status.st_dev;
        default:
            return std::nullopt;
    }
}

// fsync of each file. Their write-back starts first, all together, so that
// the disk takes them as one stream and a journal commits them in one go.
int fsyncEach(std::span<const int> fds) {
    if (fds.size() > 1) {
        for (const int fd : fds)
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    for (const int fd : fds) {
        if (const int error = errorOf([fd] { return ::fsync(fd); }))
            return error;
    }
    return 0;
}

}  // namespace

int flushToDisk(std::span<const int> fds) {
    if (fds.size() < 2 || !syncfsReportsErrors())
        return fsyncEach(fds);
    std::vector<int> alone;
    std::vector<std::pair<dev_t, int>> systems;  // the first file of each
    for (const int fd : fds) {
        const std::optional<dev_t> device = syncfsDevice(fd);
        if (!device)
            alone.push_back(fd);
        else if (std::none_of(systems.begin(), systems.end(),
                              [&](const auto& system) { return system.first == *device; }))
            systems.emplace_back(*device, fd);
    }
    if (const int error = fsyncEach(alone))
        return error;
    for (const auto& [device, fd] : systems) {
        if (const int error = errorOf([fd = fd] { return ::syncfs(fd); }))
            return error;
    }
    return 0;
}

FlushFiles replaceFlushFiles(FlushFiles flush) {
    return currentFlush.exchange(flush ? flush : &flushToDisk);
}

BackgroundFlush::BackgroundFlush(int workers) : workerCount_(workers > 0 ? workers : 1) {}

BackgroundFlush::~BackgroundFlush() {
    // Workers drain the queue before they stop, so no job is left running.
    for (std::jthread& worker : workers_)
        worker.request_stop();
    wake_.notify_all();
    workers_.clear();
}

std::shared_ptr<const BackgroundFlush::Job> BackgroundFlush::start(std::vector<int> fds) {
    auto job = std::make_shared<Job>(std::move(fds));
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
        job->error_ = currentFlush.load()(job->fds_);
        job->state_.store(Job::kFinished, std::memory_order_release);
        job->state_.notify_all();
    }
}

}  // namespace keel::platform
