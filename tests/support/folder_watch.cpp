/*
 * Collects rename-in events from a non-blocking inotify descriptor, so each call drains what has
 * queued up and returns without waiting.
 */
#include "folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace keel::test {

FolderWatch::FolderWatch(const std::string& folder)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO) < 0) {
        // Read before close, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        if (fd_ >= 0)
            ::close(fd_);
        throw std::runtime_error("cannot watch " + folder + ": " + reason);
    }
}

FolderWatch::~FolderWatch() {
    ::close(fd_);
}

std::vector<std::string> FolderWatch::renamedIn() {
    std::vector<std::string> names;
    alignas(inotify_event) std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        // With nothing queued, read fails with EAGAIN, which ends the drain.
        if (n <= 0)
            return names;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            if (event->len > 0)
                names.emplace_back(event->name);
            // len counts the name's zero padding: a 16-byte header with len 16 moves on 32 bytes.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace keel::test
