#include "script_host/lua_debug_log.h"

#include "platform/log/log.h"

namespace keel {

void LuaDebugLog::write(std::string_view line) {
    if (enabled_)
        platform::logInfo(line);
}

}  // namespace keel
