/*
 * Sleeps until one frame length after the last start, then measures the real time passed; the
 * first endFrame switches this on.
 */
#include "startup/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace keel {

FramePacer::FramePacer(int fps, Now now, SleepUntil sleepUntil)
    : frameLength_(1.0 / std::max(1, fps)),
      now_(std::move(now)),
      sleepUntil_(std::move(sleepUntil)) {}

void FramePacer::defaultSleep(Clock::time_point due) {
    std::this_thread::sleep_until(due);
}

double FramePacer::beginFrame() {
    if (!paced_)
        return frameLength();
    sleepUntil_(last_ + std::chrono::duration_cast<Clock::duration>(frameLength_));
    const auto now = now_();
    // After a 2 s stall dt is 0.25, and last_ still moves to now, so the other 1.75 s are dropped.
    const double dt = std::min(kMaxDeltaTime, std::chrono::duration<double>(now - last_).count());
    last_ = now;
    return dt;
}

void FramePacer::endFrame() {
    if (paced_)
        return;
    paced_ = true;
    last_ = now_();
}

}  // namespace keel
