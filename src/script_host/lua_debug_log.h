#pragma once

#include <string_view>

namespace keel {

// The binding layer's debug log: info lines while switched on. The game
// manager switches it off when it starts.
class LuaDebugLog {
public:
    static void setEnabled(bool enabled) { enabled_ = enabled; }
    static bool enabled() { return enabled_; }
    static void write(std::string_view line);

private:
    static inline bool enabled_ = true;
};

}  // namespace keel
