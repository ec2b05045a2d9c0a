#pragma once

#include <cstdint>
#include <string>

#include "net/net_tcp_client.h"
#include "platform/lua/lua_ref.h"
#include "platform/lua/object_bound_table.h"

namespace keel {

// The connection the scripts use: its events call the bound table's
// "OnHeartBeat", "OnHandle", "OnDisconnect" and "OnConnected", each with the
// table first. An error raised by one of them reaches the script call during
// which the event was raised. The client's Lua object keeps the table, so a
// client that the scripts drop is collected, and its socket closed, even when
// its handlers hold it.
class LuaNet : public NetTCPClient {
public:
    // Binds the table (nil unbinds), looking its four functions up once;
    // functions added later are not seen.
    void Bind(const platform::KeptTable& table);

protected:
    void heartbeat() override;
    // OnHandle's first result as a 32-bit integer; a result that is no
    // number counts as 0, a missing OnHandle as consuming nothing.
    std::int32_t handle(const platform::ByteArray& buf, std::int32_t offset,
                        std::int32_t count) override;
    void connect_event() override;
    void disconnect_event(const std::string& err, bool notmanual) override;

private:
    enum Handler : std::size_t { kOnHeartBeat, kOnHandle, kOnDisconnect, kOnConnected };

    // Keeps the receive buffer's Lua object alive while bound, so every call
    // hands the scripts the same object without making a new one.
    void anchorBuffer(const platform::ByteArray& buf);

    platform::ObjectBoundTable m_events;
    class Anchor : public platform::LuaRef {
    public:
        Anchor() = default;
        static Anchor fromStack(lua_State* L, int index);
        using LuaRef::ref;
    };
    Anchor bufferAnchor_;
    const void* anchoredArray_ = nullptr;
};

}  // namespace keel
