// A hostile game server: any byte stream, then the end of the stream, fed
// through a real loopback connection into the client's receive path, with a
// handler that cuts and unscrambles frames the way a game does (or one that
// consumes nothing, or answers with results read from the input). The client
// keeps 0 <= offset <= fill <= buffer size, hands the handler only spans
// inside its buffer, and ends every such connection with a disconnect in
// bounded time, never a crash or a hang.
//
// Input: the largest message size, the handler's kind, then the stream.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "net/net_crypto.h"
#include "net/net_head.h"
#include "net/net_tcp_client.h"

namespace {

using keel::platform::ByteArray;

// One listener on 127.0.0.1 for the whole run.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::abort();
        }
        port_ = ntohs(address.sin_port);
    }
    std::uint16_t port() const { return port_; }
    // The next connection, non-blocking; -1 when none is waiting.
    int accept() const {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, 1000) <= 0)
            return -1;
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

class HostileClient : public keel::NetTCPClient {
public:
    enum class Kind { Frames, Nothing, Negative, FromInput };

    Kind kind = Kind::Frames;
    std::span<const std::uint8_t> results;  // FromInput: one result per byte
    ByteArray firstBuffer;

protected:
    std::int32_t handle(const ByteArray& buf, std::int32_t offset, std::int32_t count) override {
        if (firstBuffer.isNull())
            firstBuffer = buf;
        KEEL_FUZZ_CHECK(buf.sameArrayAs(firstBuffer));
        KEEL_FUZZ_CHECK(count > 0 && offset >= 0);
        KEEL_FUZZ_CHECK(static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) <=
                        buf.size());
        switch (kind) {
            case Kind::Frames:
                return cutFrames(buf, offset, count);
            case Kind::Nothing:
                return offset;
            case Kind::Negative:
                return -1;
            case Kind::FromInput:
                break;
        }
        const std::uint8_t next = results.empty() ? 0 : results.front();
        if (!results.empty())
            results = results.subspan(1);
        // Around the valid range, and now and then far outside it.
        if (next == 0xFF)
            return 2147483647;
        return offset + (count * next) / 200 - 3;
    }

private:
    std::int32_t cutFrames(const ByteArray& buf, std::int32_t offset, std::int32_t count) {
        for (;;) {
            const std::int32_t headerLength = head_.Decode(buf.span(), offset, count);
            if (headerLength < 0) {
                disconnect("bad header");
                return offset;
            }
            if (headerLength == 0)
                return offset;
            const std::int32_t size = head_.Reset();
            if (size < 0 || count - headerLength < size)
                return offset;
            crypto_.d_buffer(buf.span(), offset + headerLength, size);
            offset += headerLength + size;
            count -= headerLength + size;
        }
    }

    keel::NetHead head_;
    keel::NetCrypto crypto_;
};

void checkCounters(const HostileClient& client) {
    KEEL_FUZZ_CHECK(client.bufferOffset() >= 0);
    KEEL_FUZZ_CHECK(client.bufferOffset() <= client.bufferLength());
    KEEL_FUZZ_CHECK(client.bufferLength() <= client.receiveBufferSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Listener listener;
    if (size < 2)
        return 0;
    HostileClient client;
    client.initbase(8 + data[0] % 120);
    client.kind = static_cast<HostileClient::Kind>(data[1] % 4);
    std::span<const std::uint8_t> stream(data + 2, size - 2);
    client.results = stream;

    client.init("127.0.0.1", listener.port());
    KEEL_FUZZ_CHECK(client.connect());
    const int server = listener.accept();
    KEEL_FUZZ_CHECK(server >= 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool ended = false;
    while (client.hasSocket()) {
        KEEL_FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);
        if (!stream.empty()) {
            const ssize_t n =
                ::send(server, stream.data(), stream.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                stream = stream.subspan(static_cast<std::size_t>(n));
        } else if (!ended) {
            ::shutdown(server, SHUT_WR);
            ended = true;
        }
        client.tick();
        checkCounters(client);
    }
    KEEL_FUZZ_CHECK(client.bufferLength() == 0 && client.bufferOffset() == 0);
    ::close(server);
    return 0;
}
