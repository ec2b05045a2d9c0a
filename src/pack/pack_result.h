#pragma once

#include <cstddef>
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

// The text with every byte that would not print as itself shown as an escape
// "\xNN": control characters (C0, DEL, C1) and bytes that are not part of a
// valid UTF-8 sequence. Valid UTF-8 text passes unchanged.
std::string printableText(std::string_view text);

// printableText of a value, cut in the middle ("...") to at most about
// maxLength bytes, keeping its start and its end (a file name's end is what
// tells it apart).
inline constexpr std::size_t kShownValueLength = 120;
std::string shownText(std::string_view text, std::size_t maxLength = kShownValueLength);

// shownText in single quotes: how error lines show names and values.
std::string quotedName(std::string_view text);

// An error line as reported: printable, and cut to at most kErrorLineLength
// bytes.
inline constexpr std::size_t kErrorLineLength = 400;
std::string errorLine(std::string_view message);

}  // namespace keel::pack
