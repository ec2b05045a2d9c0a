#pragma once

#include <functional>

#include "platform/task/async_operation.h"

namespace keel::test {

// Pumps AsyncPump::shared() (one frame's polling per pump, with a short sleep
// between pumps) until done() answers true, at most maxPumps times. Returns
// whether done() answered true. Bounded in count, and so in time.
bool pumpUntil(const std::function<bool()>& done, int maxPumps = 2000, int sleepMicros = 1000);
bool pumpUntilDone(const platform::AsyncOperation& operation, int maxPumps = 2000,
                   int sleepMicros = 1000);
// Pumps exactly count times with the same sleep.
void pumpTimes(int count, int sleepMicros = 1000);

}  // namespace keel::test
