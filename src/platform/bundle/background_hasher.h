#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/bundle/hash128.h"

namespace keel::platform {

// contentHash of bytes that arrive in parts, computed on a worker thread, so
// that the thread that receives them (the frame, for a download) only copies
// each part. Parts are hashed in the order given. At most maxPending bytes
// wait for the worker: update() waits while more would. One worker serves
// every hasher of the process, starting with the first part.
class BackgroundHasher {
public:
    static constexpr std::size_t maxPending = 4 * 1024 * 1024;

    BackgroundHasher();
    ~BackgroundHasher();
    BackgroundHasher(const BackgroundHasher&) = delete;
    BackgroundHasher& operator=(const BackgroundHasher&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    // Waits for the parts not hashed yet; the hash of every byte given so
    // far. The hasher starts over afterwards. Throws std::runtime_error when
    // the digest cannot be made.
    Hash128 finish();

    struct State;

private:
    std::shared_ptr<State> state_;  // shared with the worker while it hashes
};

}  // namespace keel::platform
