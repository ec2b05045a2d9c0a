#pragma once

#include <chrono>
#include <functional>

namespace keel {

// Paces frames in real time at a frame rate. The first frame runs at once
// with a nominal dt of one frame length; pacing starts from its end, so a long
// first frame (the boot) is not followed by a frame of catch-up. Each later
// frame starts one frame length after the previous one started, with the real
// time since then as its dt, at most 0.25 s.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    using SleepUntil = std::function<void(Clock::time_point)>;

    static constexpr double kMaxDeltaTime = 0.25;

    explicit FramePacer(int fps, Now now = Clock::now, SleepUntil sleepUntil = defaultSleep);

    // Waits until the next frame is due; returns its dt in seconds.
    double beginFrame();
    // Called after each frame; the end of the first frame is where pacing starts.
    void endFrame();

    double frameLength() const { return frameLength_.count(); }

private:
    static void defaultSleep(Clock::time_point due);

    std::chrono::duration<double> frameLength_;
    Now now_;
    SleepUntil sleepUntil_;
    Clock::time_point last_{};  // start of the last frame, or end of the first
    bool paced_ = false;        // the first frame has ended
};

}  // namespace keel
