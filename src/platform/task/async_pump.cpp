#include "platform/task/async_pump.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/log/log.h"

namespace keel::platform {

Pollable::~Pollable() {
    AsyncPump::shared().remove(this);
}

AsyncPump& AsyncPump::shared() {
    static AsyncPump pump;
    return pump;
}

void AsyncPump::add(Pollable* item) {
    if (std::find(items_.begin(), items_.end(), item) == items_.end())
        items_.push_back(item);
}

void AsyncPump::remove(Pollable* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    if (pumping_) {
        *it = nullptr;  // compacted after the pump
    } else {
        items_.erase(it);
    }
}

namespace {

// Polls once; an exception out of the work (or out of what its completion
// calls) is an error line, and the item stays to be polled next frame.
bool pollGuarded(Pollable& item) {
    try {
        return item.poll();
    } catch (const std::exception& e) {
        logError(std::string("asynchronous operation failed: ") + e.what());
    } catch (...) {
        logError("asynchronous operation failed: unknown exception");
    }
    return false;
}

}  // namespace

void AsyncPump::pump() {
    pumping_ = true;
    // Items added while pumping wait for the next frame.
    const std::size_t count = items_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Pollable* item = items_[i];
        if (item && pollGuarded(*item)) {
            // poll() may have removed or even destroyed items; look again.
            if (items_[i] == item)
                items_[i] = nullptr;
        }
    }
    std::erase(items_, nullptr);
    pumping_ = false;
}

std::size_t AsyncPump::size() const {
    return static_cast<std::size_t>(
        std::count_if(items_.begin(), items_.end(), [](Pollable* p) { return p != nullptr; }));
}

}  // namespace keel::platform
