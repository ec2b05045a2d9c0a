/*
 * Formats the summary line and keeps error text to one bounded, printable line, whether it arrives
 * through PackFailure or through PackResult::failure, by passing it through errorLine.
 */
#include "pack/pack_result.h"

#include <cstdio>

#include "platform/log/log_value.h"

namespace keel::pack {

std::string PackSummary::line() const {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", seconds);
    return std::to_string(bundles) + (bundles == 1 ? " bundle, " : " bundles, ") +
           std::to_string(files) + (files == 1 ? " file, " : " files, ") + std::to_string(bytes) +
           (bytes == 1 ? " byte in " : " bytes in ") + time + " s";
}

PackResult PackResult::success(PackSummary summary) {
    PackResult result;
    result.summary_ = summary;
    return result;
}

PackResult PackResult::failure(std::string error) {
    PackResult result;
    // ok() tests for an empty error, so a failure without a message needs some text here;
    // otherwise it would read as a success.
    result.error_ = error.empty() ? std::string("failed") : errorLine(error);
    return result;
}

PackFailure::PackFailure(std::string_view message) : std::runtime_error(errorLine(message)) {}

std::string quotedName(std::string_view text) {
    return "'" + platform::logValue(text) + "'";
}

std::string errorLine(std::string_view message) {
    return platform::logValue(message, platform::kLogLineBytes);
}

}  // namespace keel::pack
