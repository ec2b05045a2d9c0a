/*
 * Runs one client connection over a non-blocking TcpSocket, moved along by repeated calls to tick.
 * connect looks up the target and starts the connect; tick follows it to its end and, once
 * connected, receives at most once per call, hands the unconsumed bytes to the handler and raises
 * the heartbeat. m_time serves both phases: while connecting it marks the start of the connect,
 * afterwards the last send or heartbeat. do_disconnect and initbase both close the socket and
 * raise closes_, which is how receiveOnce notices a close made inside the handler.
 */
#include "net/net_tcp_client.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace keel {
namespace {

// Sets the flag for the life of a scope, also when an event handler throws.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

void NetTCPClient::initbase(std::int32_t maxMsgSize, std::int32_t sendbufSize) {
    constexpr std::int32_t kLargestMaxMsgSize = std::numeric_limits<std::int32_t>::max() / 2;
    if (maxMsgSize <= 0 || maxMsgSize > kLargestMaxMsgSize) {
        throw std::invalid_argument("NetTCPClient.initbase: maxMsgSize must be from 1 to " +
                                    std::to_string(kLargestMaxMsgSize) + ", not " +
                                    std::to_string(maxMsgSize));
    }
    if (sendbufSize <= 0) {
        throw std::invalid_argument("NetTCPClient.initbase: sendbufSize must be positive, not " +
                                    std::to_string(sendbufSize));
    }
    // Allocated before the first member changes, so a failed allocation also leaves the client as
    // it was. The range check above keeps the doubled size within 32 bits: 1073741823 x 2 =
    // 2147483646.
    platform::ByteArray buffer(static_cast<std::size_t>(2) * static_cast<std::size_t>(maxMsgSize));
    m_sendbufSize = sendbufSize;
    m_maxMsgSize = maxMsgSize;
    m_recvbufSize = 2 * maxMsgSize;
    m_port = 0;
    m_connected = false;
    m_socket.close();
    m_serverinfo.reset();
    m_host.clear();
    m_buffer = std::move(buffer);
    m_bufferlen = 0;
    m_bufferoffset = 0;
    m_hbTimeout = s_hbTimeout;
    m_connectTimeout = s_connectTimeout;
    // A reset counts as a close: when the handler itself calls initbase, receiveOnce drops its
    // result, which refers to the old buffer.
    ++closes_;
}

void NetTCPClient::init(const std::string& host, std::int32_t port) {
    if (m_buffer.isNull())
        initbase();
    m_host = host;
    m_port = port;
    m_serverinfo.reset();
}

bool NetTCPClient::resolvehost() {
    if (!m_serverinfo)
        m_serverinfo = resolveEndpoint(m_host, m_port);
    return m_serverinfo.has_value();
}

bool NetTCPClient::connect() {
    if (m_socket.isOpen())
        return true;
    if (!resolvehost()) {
        // No socket exists yet, so do_disconnect would return without raising anything; the event
        // is raised directly.
        disconnect_event(kResolveFailed, true);
        return false;
    }
    TcpSocket socket;
    const TcpSocket::Result opened =
        TcpSocket::open(m_serverinfo->family, m_sendbufSize, m_recvbufSize, socket);
    if (opened.status != TcpSocket::Status::Done) {
        disconnect_event(opened.errorText(), true);
        return false;
    }
    m_socket = std::move(socket);
    const TcpSocket::Result started = m_socket.connect(*m_serverinfo);
    switch (started.status) {
        case TcpSocket::Status::Done:
            do_connected();
            return true;
        case TcpSocket::Status::InProgress:
        case TcpSocket::Status::WouldBlock:
            m_time = now();
            return true;
        default:
            do_disconnect(started.errorText(), true);
            return false;
    }
}

void NetTCPClient::tick() {
    if (ticking_ || !m_socket.isOpen())
        return;
    FlagScope ticking(ticking_);
    if (m_connected)
        receiveOnce();
    else
        followConnect();
    checkHeartbeat();
}

void NetTCPClient::followConnect() {
    switch (m_socket.pollConnect()) {
        case TcpSocket::ConnectState::Failed:
            do_disconnect(kConnectFailed, true);
            break;
        case TcpSocket::ConnectState::Connected:
            do_connected();
            break;
        case TcpSocket::ConnectState::Pending:
            // The limit itself still counts as pending: with 6000 the connect is given up at the
            // first tick that sees more than 6000 ms.
            if (now() - m_time > m_connectTimeout)
                do_disconnect(kConnectTimeout, true);
            break;
    }
}

void NetTCPClient::receiveOnce() {
    const auto room = static_cast<std::size_t>(m_recvbufSize - m_bufferlen);
    // A receive into no room reads as the end of the stream; ask for it only
    // when the socket has something to report.
    if (room == 0 && !m_socket.pollReadable())
        return;
    const TcpSocket::Result received = m_socket.receive(m_buffer.data() + m_bufferlen, room);
    switch (received.status) {
        case TcpSocket::Status::Done:
            break;
        case TcpSocket::Status::Closed:
            do_disconnect(kClosedByServer, true);
            return;
        case TcpSocket::Status::Failed:
            do_disconnect(received.errorText(), true);
            return;
        default:
            return;
    }
    m_bufferlen += static_cast<std::int32_t>(received.bytes);
    // The counter is compared, not the socket state, because the handler may disconnect and
    // connect again at once; an open socket would then hide that the result belongs to the
    // connection before.
    const std::uint64_t closesBefore = closes_;
    const std::int32_t result = handle(m_buffer, m_bufferoffset, m_bufferlen - m_bufferoffset);
    // A handler that closed (or reset) the connection left the buffer empty.
    if (closes_ == closesBefore)
        takeHandlerResult(result);
}

void NetTCPClient::takeHandlerResult(std::int32_t result) {
    // A negative result also skips the full-buffer check below, so the buffer can stay full; the
    // next receiveOnce then finds room 0.
    if (result < 0)
        return;
    if (result < m_bufferoffset || result > m_bufferlen) {
        do_disconnect(kHandlerResultOutOfRange, true);
        return;
    }
    // With m_maxMsgSize 100 the buffer holds 200 bytes. At fill level 80 and result 80 nothing
    // moves, and the next receive writes at index 80 with 120 bytes free. At fill level 150 and
    // result 120 the 30 bytes left move to the front, and the offset returns to 0.
    m_bufferoffset = result;
    const std::int32_t rest = m_bufferlen - result;
    if (rest == m_recvbufSize) {
        do_disconnect(kBufferFull, true);
        return;
    }
    // Moving only past the largest message spreads the copy over many receives.
    if (m_bufferlen > m_maxMsgSize) {
        if (rest > 0)
            std::memmove(m_buffer.data(), m_buffer.data() + result, static_cast<std::size_t>(rest));
        m_bufferlen = rest;
        m_bufferoffset = 0;
    }
}

void NetTCPClient::checkHeartbeat() {
    if (!m_connected)
        return;
    const double t = now();
    if (t - m_time > m_hbTimeout) {
        heartbeat();
        // Restarts the interval even when heartbeat sent nothing; otherwise the heartbeat would be
        // raised again on every following tick.
        m_time = t;
    }
}

bool NetTCPClient::send(const platform::ByteArray& bytes, std::int32_t size) {
    if (!m_connected)
        return false;
    std::size_t count = bytes.size();
    if (size != -1) {
        if (size < -1 || static_cast<std::size_t>(size) > bytes.size()) {
            do_disconnect(kSendSizeOutOfRange, true);
            return false;
        }
        count = static_cast<std::size_t>(size);
    }
    // An empty send makes no system call, yet it counts as a send and puts off the next heartbeat.
    if (count == 0) {
        m_time = now();
        return true;
    }
    const TcpSocket::Result sent = m_socket.send(bytes.data(), count);
    switch (sent.status) {
        case TcpSocket::Status::Done:
            if (sent.bytes == count) {
                m_time = now();
                return true;
            }
            // The client queues no unsent bytes, so the tail of a partly taken message cannot
            // follow later. On an open connection the server would read the next message as the
            // rest of this one.
            do_disconnect(kSendPartial, true);
            return false;
        case TcpSocket::Status::WouldBlock:
            do_disconnect(kSendBufferFull, true);
            return false;
        default:
            do_disconnect(sent.errorText(), true);
            return false;
    }
}

void NetTCPClient::setdelay(bool flag) {
    if (m_socket.isOpen())
        m_socket.setNoDelay(!flag);
}

void NetTCPClient::do_connected() {
    // The state changes before the event, so a send from inside connect_event already passes the
    // m_connected check.
    m_connected = true;
    m_time = now();
    connect_event();
}

void NetTCPClient::do_disconnect(const std::string& err, bool notmanual) {
    // Gives each socket at most one disconnect event: a repeated call, also one from inside the
    // event, finds the socket closed and returns, unless the handler has connected again.
    if (!m_socket.isOpen())
        return;
    m_socket.close();
    m_connected = false;
    m_bufferlen = 0;
    m_bufferoffset = 0;
    ++closes_;
    // The look-up cache stays: a reconnect does not look the host up again.
    disconnect_event(err, notmanual);
}

}  // namespace keel
