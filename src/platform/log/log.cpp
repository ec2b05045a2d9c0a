/*
 * Stamps each message with the current frame number and hands it to the sinks in the order they
 * were added. Sinks are held as plain pointers that the log does not own, so one must be removed
 * before it is destroyed; the capturing sink does this through its constructor and destructor.
 */
#include "platform/log/log.h"

#include <algorithm>
#include <cstdio>

namespace keel::platform {

Log& Log::engine() {
    // Built on first use. A static sink that registers in its constructor is therefore destroyed
    // before the log it detaches from.
    static Log log;
    return log;
}

void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text);
}

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{level, frame_, std::string(text)};
    // Copy: a sink may detach itself while it is written to.
    auto sinks = sinks_;
    for (LogSink* sink : sinks)
        sink->write(line);
}

void Log::addSink(LogSink* sink) {
    sinks_.push_back(sink);
}

void Log::removeSink(LogSink* sink) {
    std::erase(sinks_, sink);
}

CapturingLogSink::CapturingLogSink() {
    Log::engine().addSink(this);
}
CapturingLogSink::~CapturingLogSink() {
    Log::engine().removeSink(this);
}

std::vector<std::string> CapturingLogSink::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& line : lines_) {
        if (line.level == level)
            out.push_back(line.text);
    }
    return out;
}

bool CapturingLogSink::contains(std::string_view text) const {
    return count(text) > 0;
}

int CapturingLogSink::count(std::string_view text) const {
    // Compares whole texts, so count("load") does not count a line "load failed"; contains follows
    // the same rule.
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.text == text; }));
}

void StderrLogSink::write(const LogLine& line) {
    std::fprintf(stderr, "%c [%llu] %s\n", line.level == LogLevel::Error ? 'E' : 'I',
                 static_cast<unsigned long long>(line.frame), line.text.c_str());
}

}  // namespace keel::platform
