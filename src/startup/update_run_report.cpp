#include "startup/update_run_report.h"

#include <cmath>
#include <cstdio>

#include "platform/log/log.h"
#include "platform/log/log_value.h"

namespace keel {
namespace {

// A failure names a bundle and a reason: room for both in one line.
constexpr std::size_t kFailureBytes = platform::kLogLineBytes - 64;

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

void UpdateRunReport::observe(const std::shared_ptr<const UpdateRunSource>& run, double now) {
    if (run == run_) {
        if (run_)
            follow();
        return;
    }
    if (run_)
        end(now);
    if (run) {
        begin(run, now);
        follow();
    }
}

void UpdateRunReport::begin(std::shared_ptr<const UpdateRunSource> run, double now) {
    run_ = std::move(run);
    began_ = now;
    toFetch_ = 0;
    tenths_ = 0;
    storedShown_ = 0;
    failure_.clear();
}

void UpdateRunReport::follow() {
    const UpdateRunSource& run = *run_;
    if (run.bundlesToFetch() != toFetch_) {
        toFetch_ = run.bundlesToFetch();
        platform::logInfo("update: " + std::to_string(toFetch_) + " bundles to fetch");
    }
    for (; storedShown_ < run.stored().size(); ++storedShown_) {
        const StoredBundle& bundle = run.stored()[storedShown_];
        platform::logInfo("update: stored " + platform::logValue(bundle.name) + " (" +
                          std::to_string(bundle.bytes) + " bytes)");
    }
    if (run.lastFailure() != failure_) {
        failure_ = run.lastFailure();
        platform::logError("update: failed: " + platform::logValue(failure_, kFailureBytes));
    }
    if (toFetch_ == 0)
        return;
    const int tenths = static_cast<int>(std::floor(run.progress() * 10.0f));
    if (tenths <= tenths_)
        return;
    tenths_ = tenths;
    platform::logInfo("update: " + std::to_string(tenths * 10) + "% (" +
                      std::to_string(run.bundlesFetched()) + "/" + std::to_string(toFetch_) +
                      " bundles, " + std::to_string(run.bytesStored()) + " bytes)");
}

void UpdateRunReport::end(double now) {
    follow();
    const UpdateRunSource& run = *run_;
    const int fetched = run.bundlesFetched();
    const int total = run.bundlesToFetch();
    const std::string rest = " bundles, " + std::to_string(run.bytesStored()) + " bytes, " +
                             seconds(now - began_) + " s";
    if (!run.runError().empty())
        platform::logError("update: stopped: " + platform::logValue(run.runError()) + ": " +
                           std::to_string(fetched) + " of " + std::to_string(total) + rest);
    else if (fetched >= total)
        platform::logInfo("update: done: " + std::to_string(fetched) + rest);
    else
        platform::logError("update: stopped: " + std::to_string(fetched) + " of " +
                           std::to_string(total) + rest);
    run_.reset();
}

}  // namespace keel
