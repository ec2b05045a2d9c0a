#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "startup/update_run_source.h"

namespace keel {

// The player's account of a hot update, from what the running downloader
// reports, observed once per frame: how many bundles are to be fetched, a
// line for each stored bundle, a progress line at each further tenth, each new
// failure, and one summary line when the run ends.
class UpdateRunReport {
public:
    // run: the game manager's current run, or null; now: unscaled seconds.
    void observe(const std::shared_ptr<const UpdateRunSource>& run, double now);

private:
    void begin(std::shared_ptr<const UpdateRunSource> run, double now);
    void follow();
    void end(double now);

    std::shared_ptr<const UpdateRunSource> run_;
    double began_ = 0;
    int toFetch_ = 0;
    int tenths_ = 0;
    std::size_t storedShown_ = 0;
    std::string failure_;
};

}  // namespace keel
