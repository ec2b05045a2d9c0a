#pragma once

#include <chrono>
#include <functional>

namespace keel {

// Milliseconds, with fractions, from a clock that never steps back: the
// connection's time-outs and heartbeat measure intervals, so a change of the
// wall clock must not fire or stall them.
using NetClock = std::function<double()>;

inline double steadyMilliseconds() {
    using Milliseconds = std::chrono::duration<double, std::milli>;
    return std::chrono::duration_cast<Milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace keel
