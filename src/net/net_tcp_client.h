#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/net_clock.h"
#include "net/tcp_socket.h"
#include "platform/core/byte_array.h"

namespace keel {

// The game's connection to its game server: one non-blocking TCP stream that
// the scripts create, configure, connect and poll with tick. It moves bytes
// only: it receives into one fixed buffer and hands the unconsumed bytes to
// the message handler, sends byte arrays whole, raises a heartbeat when
// nothing has been sent for an interval, and ends every connection through one
// disconnect path that reports a reason text. It writes nothing to the log.
//
// States: closed (no socket), connecting (socket, not connected), connected.
// Events are raised synchronously from connect, tick, send and disconnect;
// the client updates its own state before each, so handlers may call back
// into it. A tick from inside an event that a tick raised does nothing.
class NetTCPClient {
public:
    static constexpr std::int32_t s_hbTimeout = 240000;
    static constexpr std::int32_t s_connectTimeout = 6000;
    static constexpr std::int32_t s_sendbufSize = 262144;
    static constexpr std::int32_t s_maxMsgSize = 524288;

    // Reason texts of the disconnect event (socket errors add their own).
    static constexpr const char* kResolveFailed = "resolve host meet error";
    static constexpr const char* kConnectFailed = "connect failed";
    static constexpr const char* kConnectTimeout = "connect timeout";
    static constexpr const char* kClosedByServer = "connection is closed by server";
    static constexpr const char* kBufferFull = "recvBuffer is full";
    static constexpr const char* kSendPartial = "socket send buffer have not enough space";
    static constexpr const char* kSendBufferFull = "socket send buffer is full";
    static constexpr const char* kSendSizeOutOfRange = "send size out of range";
    static constexpr const char* kHandlerResultOutOfRange = "message handler result out of range";
    static constexpr const char* kManualDisconnect = "user disconnect manual";

    NetTCPClient() = default;
    virtual ~NetTCPClient() = default;
    NetTCPClient(const NetTCPClient&) = delete;
    NetTCPClient& operator=(const NetTCPClient&) = delete;

    // Resets the client: the sizes, a new zero-filled receive buffer of
    // 2 x maxMsgSize bytes, no target, default time-outs. A socket present is
    // released without the disconnect path. Throws std::invalid_argument, changing nothing,
    // unless both sizes are positive and 2 x maxMsgSize fits in 32 bits.
    void initbase(std::int32_t maxMsgSize = s_maxMsgSize, std::int32_t sendbufSize = s_sendbufSize);
    // Sets the target (initbase with the defaults first when there is no
    // buffer yet) and clears the look-up cache; an open connection is kept.
    void init(const std::string& host, std::int32_t port);

    // Starts connecting; true while a socket exists. False after the
    // disconnect event when the look-up or the connect fails at once.
    bool connect();
    // Follows a pending connect, receives once, checks the heartbeat.
    void tick();
    // Sends the first size bytes (-1: all) whole; false when not connected
    // (no event) or when the send failed (the connection is then closed).
    bool send(const platform::ByteArray& bytes, std::int32_t size = -1);
    // ("user disconnect manual", false); nothing on a closed client.
    void disconnect() { do_disconnect(kManualDisconnect, false); }
    void disconnect(const std::string& err, bool notmanual = true) {
        do_disconnect(err, notmanual);
    }

    // With a socket: the no-delay option = !flag. Without one: nothing.
    void setdelay(bool flag);
    void setHbTimeout(std::int32_t milliseconds) { m_hbTimeout = milliseconds; }
    void setConnectTimeout(std::int32_t milliseconds) { m_connectTimeout = milliseconds; }
    const std::string& gethost() const { return m_host; }
    std::int32_t getport() const { return m_port; }
    std::int32_t maxMsgSize() const { return m_maxMsgSize; }
    bool connected() const { return m_connected; }

    // For tests and tools: the receive buffer and its counters, the socket.
    const platform::ByteArray& receiveBuffer() const { return m_buffer; }
    std::int32_t bufferLength() const { return m_bufferlen; }
    std::int32_t bufferOffset() const { return m_bufferoffset; }
    std::int32_t receiveBufferSize() const { return m_recvbufSize; }
    bool hasSocket() const { return m_socket.isOpen(); }
    // The clock of the time-outs and the heartbeat (default: steady).
    void setClock(NetClock clock) { clock_ = std::move(clock); }

protected:
    // Nothing was sent for longer than the heartbeat interval.
    virtual void heartbeat() {}
    // New bytes arrived: buf is the receive buffer itself, offset the first
    // unconsumed index, count the unconsumed bytes. Returns the new first
    // unconsumed index (offset to offset + count), or a negative number to
    // leave offset and fill level as they are. Without a handler nothing is
    // consumed: the bytes pile up until the buffer is full.
    virtual std::int32_t handle(const platform::ByteArray& buf, std::int32_t offset,
                                std::int32_t count) {
        (void)buf, (void)count;
        return offset;
    }
    virtual void connect_event() {}
    virtual void disconnect_event(const std::string& err, bool notmanual) {
        (void)err, (void)notmanual;
    }

private:
    bool resolvehost();
    void do_connected();
    void do_disconnect(const std::string& err, bool notmanual);
    void followConnect();
    void receiveOnce();
    void takeHandlerResult(std::int32_t result);
    void checkHeartbeat();
    double now() const { return clock_ ? clock_() : steadyMilliseconds(); }

    std::int32_t m_sendbufSize = 0;
    std::int32_t m_maxMsgSize = 0;
    std::int32_t m_recvbufSize = 0;
    std::int32_t m_hbTimeout = 0;
    std::int32_t m_connectTimeout = 0;
    std::string m_host;
    std::int32_t m_port = 0;
    bool m_connected = false;
    double m_time = 0;  // start of the running interval, milliseconds
    platform::ByteArray m_buffer;
    std::int32_t m_bufferlen = 0;
    std::int32_t m_bufferoffset = 0;
    TcpSocket m_socket;
    std::optional<NetEndpoint> m_serverinfo;

    NetClock clock_;
    // Counts closes and resets, so a tick sees whether its handler ended the
    // connection it received for.
    std::uint64_t closes_ = 0;
    bool ticking_ = false;
};

}  // namespace keel
