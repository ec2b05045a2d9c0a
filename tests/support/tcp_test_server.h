#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

namespace keel::test {

using namespace std::chrono_literals;

// The server side of one accepted TCP connection, driven from the test's own
// thread. Every wait is bounded by its time-out.
class TcpPeer {
public:
    explicit TcpPeer(int fd) : fd_(fd) {}
    ~TcpPeer() { close(); }
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    // Sends every byte; false on an error or when the time runs out.
    bool sendAll(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout = 5s);
    bool sendAll(std::string_view bytes, std::chrono::milliseconds timeout = 5s);
    // Exactly count bytes, or fewer when the stream ends or the time runs out.
    std::vector<std::uint8_t> receive(std::size_t count, std::chrono::milliseconds timeout = 5s);
    // Whether the client ends its stream (end of stream or reset) in time;
    // bytes that arrive before are dropped.
    bool waitForClose(std::chrono::milliseconds timeout = 5s);

    // Ends the stream in order (FIN) and closes.
    void close();
    // Closes with a reset (RST): lingering on, linger time 0.
    void reset();

private:
    int fd_ = -1;
};

// A TCP server on 127.0.0.1, on a port the system picks, for tests of the
// game-server connection:
//   Accept       the test accepts each connection itself and plays the server
//                with TcpPeer (scripted replies, close, reset, or reading nothing);
//   Echo         a thread accepts every connection and sends back all it reads;
//   NeverAccept  a listener whose backlog is full, so a new connect stays
//                pending (its handshake never completes).
class TcpTestServer {
public:
    enum class Mode { Accept, Echo, NeverAccept };

    // receiveBufferSize: the accepted sockets' receive buffer (0: the system's);
    // small with a peer that reads nothing, so that the client's sends fill up.
    explicit TcpTestServer(Mode mode = Mode::Accept, int receiveBufferSize = 0);
    ~TcpTestServer();
    TcpTestServer(const TcpTestServer&) = delete;
    TcpTestServer& operator=(const TcpTestServer&) = delete;

    std::uint16_t port() const { return port_; }

    // Accept mode: the next connection, or null when none comes in time.
    std::unique_ptr<TcpPeer> accept(std::chrono::milliseconds timeout = 5s);
    // Echo mode: the connections accepted so far.
    std::size_t echoConnections() const;

    void stop();

    // A port on 127.0.0.1 that nothing listens on (a connect is refused).
    static std::uint16_t closedPort();

private:
    void fillBacklog();
    void echoLoop();

    Mode mode_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
    std::thread echoThread_;
    mutable std::mutex mutex_;
    std::size_t echoConnections_ = 0;
};

}  // namespace keel::test
