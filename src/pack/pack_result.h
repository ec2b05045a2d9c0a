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
