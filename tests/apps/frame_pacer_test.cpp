#include "startup/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace keel {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

// A clock that moves only when the pacer sleeps or a frame "works".
class FakeTime {
public:
    FramePacer pacer(int fps) {
        return FramePacer(
            fps, [this] { return now; },
            [this](Clock::time_point due) {
                sleeps.push_back(std::chrono::duration_cast<milliseconds>(due - now).count());
                now = std::max(now, due);
            });
    }
    void work(milliseconds length) { now += length; }

    Clock::time_point now{};
    std::vector<long> sleeps;  // length of each sleep, in ms from its start
};

TEST(FramePacer, RunsTheFirstFrameAtOnceAndPacesFromItsEnd) {
    FakeTime time;
    FramePacer pacer = time.pacer(10);  // 100 ms frames

    EXPECT_DOUBLE_EQ(pacer.beginFrame(), 0.1);
    EXPECT_TRUE(time.sleeps.empty()) << "no wait before the first frame";
    time.work(milliseconds(600));  // a long boot frame
    pacer.endFrame();

    EXPECT_NEAR(pacer.beginFrame(), 0.1, 1e-9) << "no catch-up after the boot frame";
    EXPECT_EQ(time.sleeps, std::vector<long>{100});
    time.work(milliseconds(30));
    pacer.endFrame();

    EXPECT_NEAR(pacer.beginFrame(), 0.1, 1e-9);
    EXPECT_EQ(time.sleeps.back(), 70) << "a frame starts one frame length after the last start";
    time.work(milliseconds(900));  // a stall
    pacer.endFrame();

    EXPECT_DOUBLE_EQ(pacer.beginFrame(), FramePacer::kMaxDeltaTime);
}

}  // namespace
}  // namespace keel
