#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keel::platform {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::uint64_t frame;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogLine& line) = 0;
};

// The one engine log. Lines carry the frame number in which they were written.
class Log {
public:
    static Log& engine();

    void info(std::string_view text);
    void error(std::string_view text);
    void write(LogLevel level, std::string_view text);

    void addSink(LogSink* sink);
    void removeSink(LogSink* sink);

    void setFrame(std::uint64_t frame) { frame_ = frame; }
    std::uint64_t frame() const { return frame_; }

private:
    std::vector<LogSink*> sinks_;
    std::uint64_t frame_ = 0;
};

inline void logInfo(std::string_view text) {
    Log::engine().info(text);
}
inline void logError(std::string_view text) {
    Log::engine().error(text);
}

// Collects every line while it lives; tests read what was logged.
class CapturingLogSink : public LogSink {
public:
    CapturingLogSink();
    ~CapturingLogSink() override;
    CapturingLogSink(const CapturingLogSink&) = delete;
    CapturingLogSink& operator=(const CapturingLogSink&) = delete;

    void write(const LogLine& line) override { lines_.push_back(line); }

    const std::vector<LogLine>& lines() const { return lines_; }
    std::vector<std::string> texts(LogLevel level) const;
    std::vector<std::string> errors() const { return texts(LogLevel::Error); }
    std::vector<std::string> infos() const { return texts(LogLevel::Info); }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
};

// Writes "I [frame] text" / "E [frame] text" lines to stderr.
class StderrLogSink : public LogSink {
public:
    void write(const LogLine& line) override;
};

}  // namespace keel::platform
