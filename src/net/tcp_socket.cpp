/*
 * Wraps the POSIX socket calls and turns their return values and errno into Result and
 * ConnectState values, so callers need no errno of their own. The usual path is resolveEndpoint,
 * open, connect, pollConnect until the connect is decided, then receive and send. Socket calls do
 * not wait, but the host look-up in resolveEndpoint can block its caller.
 */
#include "net/tcp_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace keel {
namespace {

TcpSocket::Result failed(int error) {
    return {TcpSocket::Status::Failed, 0, error};
}

bool wouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Returns the reported events, or 0 both when nothing is ready and when poll itself fails.
// POLLERR, POLLHUP and POLLNVAL can come back without being asked for, which pollConnect and
// pollReadable count on.
short pollOnce(int fd, short events) {
    pollfd entry{fd, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? entry.revents : 0;
}

}  // namespace

std::optional<NetEndpoint> resolveEndpoint(const std::string& host, std::int32_t port) {
    if (host.empty() || port < 0 || port > 65535)
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    NetEndpoint endpoint;
    const addrinfo& first = *found;
    const bool usable = (first.ai_family == AF_INET || first.ai_family == AF_INET6) &&
                        first.ai_addrlen <= sizeof endpoint.address;
    if (usable) {
        // The address is copied out because the list it lies in is released by freeaddrinfo below.
        std::memcpy(&endpoint.address, first.ai_addr, first.ai_addrlen);
        endpoint.length = first.ai_addrlen;
        endpoint.family = first.ai_family;
        // The look-up got no service name, so the port is filled in here, in network byte order:
        // 8080 is 0x1F90 and is stored as the bytes 1F 90.
        const auto networkPort = htons(static_cast<std::uint16_t>(port));
        if (first.ai_family == AF_INET)
            reinterpret_cast<sockaddr_in&>(endpoint.address).sin_port = networkPort;
        else
            reinterpret_cast<sockaddr_in6&>(endpoint.address).sin6_port = networkPort;
    }
    ::freeaddrinfo(found);
    if (!usable)
        return std::nullopt;
    return endpoint;
}

std::string socketErrorText(int code) {
    return std::system_category().message(code);
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    // Without this test a move onto itself would close the socket it should keep.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void TcpSocket::close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting the descriptor makes a second close do nothing. The system reuses descriptor
    // numbers, so closing the old number again could hit an unrelated file or socket.
    fd_ = -1;
}

TcpSocket::Result TcpSocket::open(int family, int sendBufferSize, int receiveBufferSize,
                                  TcpSocket& out) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return failed(errno);
    // Closes whatever socket out held before; when no socket can be made, out is left untouched.
    // The buffer sizes are set here, ahead of connect, because TCP settles its window scaling
    // during the handshake.
    out = TcpSocket();
    out.fd_ = fd;
    // The system may round or cap the sizes; they are requests, not promises.
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBufferSize, sizeof sendBufferSize);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferSize, sizeof receiveBufferSize);
    return {Status::Done, 0, 0};
}

TcpSocket::Result TcpSocket::connect(const NetEndpoint& endpoint) {
    int result;
    do {
        result =
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return {Status::Done, 0, 0};
    if (errno == EINPROGRESS)
        return {Status::InProgress, 0, 0};
    if (wouldBlock(errno))
        return {Status::WouldBlock, 0, 0};
    return failed(errno);
}

TcpSocket::ConnectState TcpSocket::pollConnect() const {
    const short events = pollOnce(fd_, POLLOUT);
    // The error bits are tested before POLLOUT because a failed connect can report both together.
    if (events & (POLLERR | POLLHUP | POLLNVAL))
        return ConnectState::Failed;
    if ((events & POLLOUT) == 0)
        return ConnectState::Pending;
    // Writable: the connect ended, which may still have been a failure.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return ConnectState::Failed;
    return ConnectState::Connected;
}

bool TcpSocket::pollReadable() const {
    return pollOnce(fd_, POLLIN) != 0;
}

TcpSocket::Result TcpSocket::receive(std::uint8_t* data, std::size_t capacity) {
    ssize_t n;
    do {
        n = ::recv(fd_, data, capacity, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0)
        return {Status::Done, static_cast<std::size_t>(n), 0};
    if (n == 0)
        return {Status::Closed, 0, 0};
    if (wouldBlock(errno))
        return {Status::WouldBlock, 0, 0};
    return failed(errno);
}

TcpSocket::Result TcpSocket::send(const std::uint8_t* data, std::size_t size) {
    ssize_t n;
    do {
        n = ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // A count below size is still Done, so the caller has to compare the two. MSG_NOSIGNAL makes a
    // send to a closed peer end as Failed with EPIPE, where the signal would by default end the
    // process.
    if (n >= 0)
        return {Status::Done, static_cast<std::size_t>(n), 0};
    if (wouldBlock(errno))
        return {Status::WouldBlock, 0, 0};
    return failed(errno);
}

void TcpSocket::setNoDelay(bool on) {
    // TCP_NODELAY switches off Nagle's algorithm, which holds small writes back to join them into
    // larger segments.
    const int value = on ? 1 : 0;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

}  // namespace keel
