/*
 * Swaps the platform's flush function for a static one that notes the paths behind each group of
 * descriptors, then fails with a chosen errno or passes the group on to the disk.
 */
#include "flush_recorder.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <mutex>

namespace keel::test {
namespace {

std::mutex mutex;
std::vector<std::vector<std::string>> recorded;
std::atomic<int> failure{0};

std::string pathOf(int fd) {
    std::array<char, PATH_MAX> buffer{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminating zero, so n alone bounds the string; on failure the descriptor
    // number stands in.
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    return n < 0 ? "<fd " + std::to_string(fd) + ">" : std::string(buffer.data(), n);
}

}  // namespace

FlushRecorder::FlushRecorder() : previous_(platform::replaceFlushFiles(&FlushRecorder::flush)) {
    std::lock_guard lock(mutex);
    recorded.clear();
    failure = 0;
}

FlushRecorder::~FlushRecorder() {
    platform::replaceFlushFiles(previous_);
}

void FlushRecorder::failWith(int error) {
    failure = error;
}

std::vector<std::vector<std::string>> FlushRecorder::groups() const {
    std::lock_guard lock(mutex);
    return recorded;
}

int FlushRecorder::flush(std::span<const int> fds) {
    std::vector<std::string> paths;
    for (const int fd : fds)
        paths.push_back(pathOf(fd));
    {
        // Recorded before the outcome is chosen, so a group that is made to fail appears too.
        std::lock_guard lock(mutex);
        recorded.push_back(std::move(paths));
    }
    const int error = failure;
    return error != 0 ? error : platform::flushToDisk(fds);
}

}  // namespace keel::test
