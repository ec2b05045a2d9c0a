#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace keel {

// The binding layer's debug log: info lines while switched on. The game
// manager switches it off when it starts. The last kKeptLines lines written
// are kept for the scripts to read.
class LuaDebugLog {
public:
    static constexpr std::size_t kKeptLines = 256;

    static void setEnabled(bool enabled) { enabled_ = enabled; }
    static bool enabled() { return enabled_; }
    static void write(std::string_view line);

    // Oldest first.
    static const std::deque<std::string>& recentLines() { return recent_; }
    static void clearRecentLines() { recent_.clear(); }

private:
    static inline bool enabled_ = true;
    static inline std::deque<std::string> recent_;
};

}  // namespace keel
