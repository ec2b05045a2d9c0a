#include "net/lua_net.h"

#include <string_view>

#include "platform/lua/lua_value.h"
#include "platform/lua/number_conversion.h"

namespace keel {

LuaNet::Anchor LuaNet::Anchor::fromStack(lua_State* L, int index) {
    Anchor anchor;
    static_cast<platform::LuaRef&>(anchor) = platform::LuaRef::fromStack(L, index);
    return anchor;
}

void LuaNet::Bind(const platform::KeptTable& table) {
    // A failing lookup leaves the old binding.
    m_events.bind(table, {"OnHeartBeat", "OnHandle", "OnDisconnect", "OnConnected"});
    bufferAnchor_.release();
    anchoredArray_ = nullptr;
}

void LuaNet::heartbeat() {
    m_events.callOrThrow(kOnHeartBeat);
}

void LuaNet::anchorBuffer(const platform::ByteArray& buf) {
    lua_State* L = m_events.state();
    if (anchoredArray_ == buf.identity() && bufferAnchor_.belongsTo(L))
        return;
    platform::StackGuard guard(L);
    platform::ValueOf<platform::ByteArray>::push(L, buf);
    bufferAnchor_ = Anchor::fromStack(L, -1);
    anchoredArray_ = buf.identity();
}

std::int32_t LuaNet::handle(const platform::ByteArray& buf, std::int32_t offset,
                            std::int32_t count) {
    if (!m_events.has(kOnHandle))
        return offset;
    anchorBuffer(buf);
    const platform::LuaCallResult result = m_events.callOrThrow(kOnHandle, buf, offset, count);
    return result.number ? platform::toInt32(*result.number) : 0;
}

void LuaNet::connect_event() {
    m_events.callOrThrow(kOnConnected);
}

void LuaNet::disconnect_event(const std::string& err, bool notmanual) {
    m_events.callOrThrow(kOnDisconnect, err, notmanual);
}

}  // namespace keel
