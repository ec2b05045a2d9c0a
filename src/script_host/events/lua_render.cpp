#include "script_host/events/lua_render.h"

#include "platform/lua/lua_value.h"
#include "script_host/events/event_binding.h"

namespace keel {

void LuaRender::Bind(const platform::LuaTableRef& lua) {
    bindHandlers(m_Lua, lua, kHandlerNames);
}

void LuaRender::OnRenderImage(platform::RenderTexture& source,
                              platform::RenderTexture& destination) {
    if (!m_Lua.has(0)) {
        platform::blit(source, destination);
        return;
    }
    m_Lua.callOrLog(0, source, destination);
}

}  // namespace keel
