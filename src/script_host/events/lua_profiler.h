#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace keel {

// The binding layer's profiler: named samples begun and ended by the scripts
// (nested samples end innermost first), summed per name, and a text report.
class LuaProfiler {
public:
    static constexpr std::size_t kMaxOpenSamples = 256;
    static constexpr std::size_t kMaxNames = 4096;
    // Seconds from any fixed point; a steady clock unless a test gives one.
    using Clock = std::function<double()>;

    LuaProfiler();
    explicit LuaProfiler(Clock clock) : clock_(std::move(clock)) {}

    // Throws std::runtime_error past kMaxOpenSamples open samples or
    // kMaxNames names, or for an empty name.
    void beginSample(const std::string& name);
    // Ends the innermost open sample; throws std::runtime_error when none is open.
    void endSample();
    // One line per name, in the order first begun: "name: N calls, T s".
    std::string report() const;
    void reset();

    std::size_t openSamples() const { return open_.size(); }

private:
    struct Totals {
        std::string name;
        long long calls = 0;
        double seconds = 0.0;
    };
    struct Open {
        std::size_t totals;
        double began;
    };
    std::size_t totalsFor(const std::string& name);

    Clock clock_;
    std::vector<Totals> totals_;
    std::vector<Open> open_;
};

}  // namespace keel
