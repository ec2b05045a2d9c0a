/*
 * Drives the shared AsyncPump from the calling thread, one pump and one sleep per round, so that a
 * test can wait for asynchronous work within a bounded number of rounds.
 */
#include "pump.h"

#include <chrono>
#include <thread>

#include "platform/task/async_pump.h"

namespace keel::test {

bool pumpUntil(const std::function<bool()>& done, int maxPumps, int sleepMicros) {
    for (int i = 0; i < maxPumps; ++i) {
        if (done())
            return true;
        platform::AsyncPump::shared().pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(sleepMicros));
    }
    // Covers a maxPumps of 0, and work finished during the last sleep.
    return done();
}

bool pumpUntilDone(const platform::AsyncOperation& operation, int maxPumps, int sleepMicros) {
    return pumpUntil([&] { return operation.isDone(); }, maxPumps, sleepMicros);
}

void pumpTimes(int count, int sleepMicros) {
    for (int i = 0; i < count; ++i) {
        platform::AsyncPump::shared().pump();
        std::this_thread::sleep_for(std::chrono::microseconds(sleepMicros));
    }
}

}  // namespace keel::test
