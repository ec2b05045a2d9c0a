/*
 * Passes each line to the platform log and keeps the newest in a bounded queue.
 */
#include "script_host/lua_debug_log.h"

#include "platform/log/log.h"

namespace keel {

void LuaDebugLog::write(std::string_view line) {
    if (!enabled_)
        return;
    platform::logInfo(line);
    if (recent_.size() == kKeptLines)
        recent_.pop_front();
    recent_.emplace_back(line);
}

}  // namespace keel
