#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace keel::pack {

// The outcome of a pipeline operation: success, or one line saying what is
// wrong.
class PackResult {
public:
    static PackResult success() { return PackResult(); }
    static PackResult failure(std::string error);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The process exit code of the command that ran the operation.
    int exitCode() const { return ok() ? 0 : 1; }

private:
    PackResult() = default;
    std::string error_;
};

// Thrown inside the pipeline where a source is found wrong; the public entry
// points turn it into a failed PackResult.
class PackFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text with control characters shown as escapes, so that an error about
// any name stays on one line.
std::string printableText(std::string_view text);

}  // namespace keel::pack
