#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace keel::pack {

// What a build or publish wrote.
struct PackSummary {
    std::size_t bundles = 0;  // the content's bundles, the manifest bundle not counted
    std::uint64_t files = 0;  // every file of the output folder
    std::uint64_t bytes = 0;  // their sizes added up
    double seconds = 0;       // from reading the source to the committed output

    // "5 bundles, 9 files, 10240 bytes in 0.04 s"
    std::string line() const;
};

// The outcome of a pipeline operation: success, or one line saying what is
// wrong.
class PackResult {
public:
    static PackResult success(PackSummary summary = {});
    static PackResult failure(std::string error);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The process exit code of the command that ran the operation.
    int exitCode() const { return ok() ? 0 : 1; }
    // What a successful build or publish wrote.
    const PackSummary& summary() const { return summary_; }

private:
    PackResult() = default;
    std::string error_;
    PackSummary summary_;
};

// Thrown inside the pipeline where a source is found wrong; the public entry
// points turn it into a failed PackResult. The message is made one short
// printable line here (see errorLine), so that what() never stops at a NUL
// byte of a name and never runs over many lines.
class PackFailure : public std::runtime_error {
public:
    explicit PackFailure(std::string_view message);
};

// A name or value in single quotes, as platform::logValue shows it: how
// error lines show names and values.
std::string quotedName(std::string_view text);

// An error line as reported: printable, and cut to at most
// platform::kLogLineBytes bytes.
std::string errorLine(std::string_view message);

}  // namespace keel::pack
