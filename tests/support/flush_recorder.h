#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/fs/background_flush.h"

namespace keel::test {

// For its lifetime, stands in for the disk's flush of every BackgroundFlush
// (and so of every FileBatch): each group flush is recorded as the paths of
// its files, in the order given, and answers the errno set with failWith, or
// with 0 (the default) goes to the disk as usual. One at a time.
class FlushRecorder {
public:
    FlushRecorder();
    ~FlushRecorder();
    FlushRecorder(const FlushRecorder&) = delete;
    FlushRecorder& operator=(const FlushRecorder&) = delete;

    // 0: flush on the disk; anything else: fail every later group with it.
    void failWith(int error);
    std::vector<std::vector<std::string>> groups() const;

private:
    static int flush(std::span<const int> fds);
    platform::FlushFiles previous_;
};

}  // namespace keel::test
