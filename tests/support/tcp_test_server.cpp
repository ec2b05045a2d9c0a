#include "tcp_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <stdexcept>

namespace keel::test {
namespace {

using Clock = std::chrono::steady_clock;

int millisLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A passed deadline gives 0, a check without waiting; a negative value would make poll() wait
    // without end.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for the events until the deadline; the events seen (0 on time-out).
short waitFor(int fd, short events, Clock::time_point deadline) {
    // A signal restarts the wait with only the time that is left, so interruptions cannot stretch
    // the deadline.
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, millisLeft(deadline));
        if (ready > 0)
            return entry.revents;
        if (ready == 0 || errno != EINTR)
            return 0;
    }
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

std::uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("tcp test server: getsockname failed");
    return ntohs(address.sin_port);
}

// A non-blocking connect to the port that completes within the time, or -1
// (closed) when it stays pending.
int connectWithin(std::uint16_t port, std::chrono::milliseconds timeout) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (errno == EINPROGRESS) {
        // A pending connect turns writable when it fails as well as when it succeeds; SO_ERROR
        // tells the two apart.
        const short events = waitFor(fd, POLLOUT, Clock::now() + timeout);
        int error = 0;
        socklen_t length = sizeof error;
        if ((events & POLLOUT) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
            error == 0) {
            return fd;
        }
    }
    ::close(fd);
    return -1;
}

// The timeout covers the whole span, not each send. False may come after part of the bytes has
// already gone out.
bool sendAllOn(int fd, std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!bytes.empty()) {
        if ((waitFor(fd, POLLOUT, deadline) & POLLOUT) == 0)
            return false;
        // MSG_DONTWAIT keeps a blocking socket from waiting past the deadline when the buffer has
        // less room than the bytes need. MSG_NOSIGNAL turns a closed peer into an error instead of
        // a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

// ---- TcpPeer -----------------------------------------------------------------

bool TcpPeer::sendAll(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) {
    return sendAllOn(fd_, bytes, timeout);
}

bool TcpPeer::sendAll(std::string_view bytes, std::chrono::milliseconds timeout) {
    return sendAll(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   timeout);
}

// Returns fewer than count bytes, possibly none, when the time runs out, the other side closes or
// the connection fails; the caller tells by the size.
std::vector<std::uint8_t> TcpPeer::receive(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::vector<std::uint8_t> bytes(count);
    std::size_t have = 0;
    while (have < count) {
        if (waitFor(fd_, POLLIN, deadline) == 0)
            break;
        const ssize_t n = ::recv(fd_, bytes.data() + have, count - have, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return bytes;
}

// Reads and drops whatever still arrives, since the end of the stream shows only after the data
// before it. A connection reset counts as closed too.
bool TcpPeer::waitForClose(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::uint8_t scratch[4096];
    for (;;) {
        if (waitFor(fd_, POLLIN, deadline) == 0)
            return false;
        const ssize_t n = ::recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return true;
    }
}

void TcpPeer::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void TcpPeer::reset() {
    if (fd_ < 0)
        return;
    // Lingering for zero seconds makes close() drop unsent data and send a reset instead of the
    // normal end of stream.
    const linger abort{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close();
}

// ---- TcpTestServer -----------------------------------------------------------

TcpTestServer::TcpTestServer(Mode mode, int receiveBufferSize) : mode_(mode) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("tcp test server: socket failed");
    // Accepted sockets inherit the size; set before listening so the window
    // is scaled for it.
    if (receiveBufferSize > 0) {
        ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &receiveBufferSize,
                     sizeof receiveBufferSize);
    }
    const sockaddr_in address = loopback(0);
    // The smallest queue lets a few connections from fillBacklog() fill it.
    const int backlog = mode == Mode::NeverAccept ? 0 : 64;
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, backlog) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("tcp test server: cannot listen on 127.0.0.1");
    }
    port_ = boundPort(listenFd_);
    if (mode == Mode::NeverAccept)
        fillBacklog();
    if (mode == Mode::Echo) {
        // The wake descriptor must exist before the thread starts, because echoLoop() polls it
        // from its first round.
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
        echoThread_ = std::thread([this] { echoLoop(); });
    }
}

TcpTestServer::~TcpTestServer() {
    stop();
}

void TcpTestServer::fillBacklog() {
    // Connections complete while the accept queue has room; the first one
    // that stays pending shows that it is full.
    for (int i = 0; i < 16; ++i) {
        const int fd = connectWithin(port_, 300ms);
        if (fd < 0)
            return;
        // Kept open until stop(), so that each goes on holding its place in the queue.
        fillers_.push_back(fd);
    }
    throw std::runtime_error("tcp test server: the backlog never filled");
}

std::unique_ptr<TcpPeer> TcpTestServer::accept(std::chrono::milliseconds timeout) {
    if ((waitFor(listenFd_, POLLIN, Clock::now() + timeout) & POLLIN) == 0)
        return nullptr;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TcpPeer>(fd);
}

std::size_t TcpTestServer::echoConnections() const {
    std::lock_guard lock(mutex_);
    return echoConnections_;
}

// Serves every echo connection on one thread, and closes them all when it ends.
void TcpTestServer::echoLoop() {
    std::map<int, bool> connections;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        // Rebuilt each round from the current connections: entry 0 is the listening socket, entry
        // 1 the wake descriptor, and connections start at 2.
        std::vector<pollfd> fds{{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        for (const auto& [fd, open] : connections)
            fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            break;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                connections[fd] = true;
                std::lock_guard lock(mutex_);
                ++echoConnections_;
            }
        }
        // Walks the polled list, not the map, so erasing a connection here is harmless. One
        // accepted this round is not in the list yet and gets its turn in the next.
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            const int fd = fds[i].fd;
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // Echoes before reading more; a client that doesn't read can hold up the other
            // connections, and stop(), for up to 5 seconds. End of stream, a read error or a
            // failed send closes the connection.
            if (n > 0 &&
                sendAllOn(fd,
                          std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)),
                          5s)) {
                continue;
            }
            ::close(fd);
            connections.erase(fd);
        }
    }
    for (const auto& [fd, open] : connections)
        ::close(fd);
}

// Wakes and joins the echo thread first, as it still uses both descriptors. A repeated call, such
// as the destructor's after an explicit stop, finds nothing left to do.
void TcpTestServer::stop() {
    if (echoThread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
        echoThread_.join();
    }
    for (int fd : fillers_)
        ::close(fd);
    fillers_.clear();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    listenFd_ = wakeFd_ = -1;
}

// Binds a port without listening on it and releases it, so a connect there is refused as long as
// nothing else takes the port meanwhile.
std::uint16_t TcpTestServer::closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("tcp test server: cannot bind a port");
    const std::uint16_t port = boundPort(fd);
    ::close(fd);
    return port;
}

}  // namespace keel::test
