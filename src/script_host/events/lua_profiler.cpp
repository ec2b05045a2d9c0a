#include "script_host/events/lua_profiler.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace keel {

LuaProfiler::LuaProfiler()
    : clock_([] {
          using namespace std::chrono;
          return duration<double>(steady_clock::now().time_since_epoch()).count();
      }) {}

std::size_t LuaProfiler::totalsFor(const std::string& name) {
    for (std::size_t i = 0; i < totals_.size(); ++i) {
        if (totals_[i].name == name)
            return i;
    }
    if (totals_.size() >= kMaxNames)
        throw std::runtime_error("the profiler holds " + std::to_string(kMaxNames) +
                                 " sample names already");
    totals_.push_back(Totals{name});
    return totals_.size() - 1;
}

void LuaProfiler::beginSample(const std::string& name) {
    if (name.empty())
        throw std::runtime_error("a profiler sample needs a name");
    if (open_.size() >= kMaxOpenSamples)
        throw std::runtime_error("more than " + std::to_string(kMaxOpenSamples) +
                                 " profiler samples open");
    const std::size_t totals = totalsFor(name);
    open_.push_back(Open{totals, clock_()});
}

void LuaProfiler::endSample() {
    if (open_.empty())
        throw std::runtime_error("EndSample without an open sample");
    const Open sample = open_.back();
    open_.pop_back();
    Totals& totals = totals_[sample.totals];
    ++totals.calls;
    totals.seconds += clock_() - sample.began;
}

std::string LuaProfiler::report() const {
    std::string out;
    for (const Totals& t : totals_) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.6f", t.seconds);
        out += t.name + ": " + std::to_string(t.calls) + (t.calls == 1 ? " call, " : " calls, ") +
               seconds + " s\n";
    }
    return out;
}

void LuaProfiler::reset() {
    totals_.clear();
    open_.clear();
}

}  // namespace keel
