#include "net/lua_net.h"

#include <string_view>

#include "platform/lua/lua_value.h"
#include "platform/lua/number_conversion.h"

namespace keel {

// The receive buffer's Lua object as the handler's argument, pushed from the
// anchor's registry slot: anchorBuffer has just checked that it belongs to
// the handler's VM.
struct AnchoredBuffer {
    int ref;
};

}  // namespace keel

namespace keel::platform {
template <>
struct LuaValue<AnchoredBuffer> {
    static void rawPush(lua_State* L, const AnchoredBuffer& value) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, value.ref);
    }
};
}  // namespace keel::platform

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
    // The binding's state is a VM's main state: the anchor belongs to it when
    // it is alive and was made there.
    if (anchoredArray_ == buf.identity() && bufferAnchor_.state() == L)
        return;
    platform::StackGuard guard(L);
    platform::ValueOf<platform::ByteArray>::push(L, buf);
    bufferAnchor_ = Anchor::fromStack(L, -1);
    anchoredArray_ = buf.identity();
}

std::int32_t LuaNet::handle(const platform::ByteArray& buf, std::int32_t offset,
                            std::int32_t count) {
    // The call checks the binding and skips a missing handler itself: one
    // binding check per receive.
    if (!m_events.state())
        return offset;
    anchorBuffer(buf);
    const platform::LuaCallResult result =
        m_events.callOrThrow(kOnHandle, AnchoredBuffer{bufferAnchor_.ref()}, offset, count);
    if (result.skipped())
        return offset;
    return result.number ? platform::toInt32(*result.number) : 0;
}

void LuaNet::connect_event() {
    m_events.callOrThrow(kOnConnected);
}

void LuaNet::disconnect_event(const std::string& err, bool notmanual) {
    m_events.callOrThrow(kOnDisconnect, err, notmanual);
}

}  // namespace keel
