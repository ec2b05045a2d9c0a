#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace keel {

// A resolved end point: one address of a host, with its port.
struct NetEndpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = AF_UNSPEC;
};

// The first address of host (an address literal resolves to itself), any
// family, with port; none when the host is empty, the port lies outside 0 to
// 65535 or the look-up fails. Synchronous.
std::optional<NetEndpoint> resolveEndpoint(const std::string& host, std::int32_t port);

// The platform's message text of a socket error code.
std::string socketErrorText(int code);

// One non-blocking TCP stream socket, closed when it goes. Every check waits
// zero time; nothing here blocks or raises SIGPIPE.
class TcpSocket {
public:
    enum class Status { Done, WouldBlock, InProgress, Closed, Failed };

    struct Result {
        Status status = Status::Failed;
        std::size_t bytes = 0;  // Done: bytes moved
        int error = 0;          // Failed: the error code

        std::string errorText() const { return socketErrorText(error); }
    };

    TcpSocket() = default;
    ~TcpSocket() { close(); }
    TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // A non-blocking stream socket of the family with these buffer sizes;
    // Failed with the error code when none can be made.
    static Result open(int family, int sendBufferSize, int receiveBufferSize, TcpSocket& out);

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

    // Done when connected at once, InProgress while pending, else Failed.
    Result connect(const NetEndpoint& endpoint);

    // A pending connect, checked without waiting.
    enum class ConnectState { Pending, Connected, Failed };
    ConnectState pollConnect() const;
    // Whether a receive would not block (data, end of stream or an error).
    bool pollReadable() const;

    // One receive of at most capacity bytes: Done (bytes > 0), Closed (the
    // peer ended the stream, or capacity 0), WouldBlock or Failed.
    Result receive(std::uint8_t* data, std::size_t capacity);
    // One send: Done with the bytes taken, WouldBlock or Failed.
    Result send(const std::uint8_t* data, std::size_t size);

    void setNoDelay(bool on);

private:
    int fd_ = -1;
};

}  // namespace keel
