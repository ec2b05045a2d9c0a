#pragma once

namespace keel::platform {

// Anything that finishes over several frames and is polled: bundle and asset
// loads, scene loads, web requests. A stepped task can wait for one.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    // 0 to 1; 1 once done.
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

}  // namespace keel::platform
